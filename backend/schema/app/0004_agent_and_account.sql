-- Agent conversations and memory, feedback, preferences, shortcuts and client diagnostics.

create table public.agent_conversations (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  title text not null default 'New conversation',
  -- The studio page's project id, which may still be an unsaved local id.
  project_id text,
  last_message_at timestamptz not null default now(),
  archived boolean not null default false,
  created_at timestamptz not null default now()
);
create index agent_conversations_user_idx on public.agent_conversations (user_id, last_message_at desc);

create table public.agent_messages (
  id uuid primary key default gen_random_uuid(),
  conversation_id uuid not null references public.agent_conversations (id) on delete cascade,
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  role text not null check (role in ('user', 'assistant')),
  content text not null default '',
  actions jsonb not null default '[]',
  usage jsonb,
  created_at timestamptz not null default now()
);
create index agent_messages_conversation_idx on public.agent_messages (conversation_id, created_at);

create table public.agent_memories (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  scope text not null default 'user' check (scope in ('user', 'project')),
  project_id text,
  fact text not null check (length(btrim(fact)) > 0),
  created_at timestamptz not null default now()
);
create index agent_memories_user_idx on public.agent_memories (user_id, created_at desc);

create table public.agent_tool_runs (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  tool text not null,
  input jsonb,
  ok boolean,
  output jsonb,
  duration_ms integer,
  conversation_id text,
  message_id text,
  model text,
  created_at timestamptz not null default now()
);
create index agent_tool_runs_user_idx on public.agent_tool_runs (user_id, created_at desc);

create table public.feedback_reports (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  kind text not null default 'bug',
  title text not null,
  body text,
  steps_to_reproduce text,
  severity text,
  contact_email text,
  context jsonb not null default '{}',
  status text not null default 'open',
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index feedback_reports_user_idx on public.feedback_reports (user_id, created_at desc);

create table public.user_preferences (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null unique default auth.uid() references auth.users (id) on delete cascade,
  analytics_opt_out boolean not null default false,
  preferences jsonb not null default '{}',
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

create table public.keyboard_shortcuts (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null unique default auth.uid() references auth.users (id) on delete cascade,
  shortcuts jsonb not null default '[]',
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

-- Diagnostics from the "log-events" function, already redacted there. Written and read with
-- the service key only: no policy grants any caller access.
create table public.client_reports (
  id uuid primary key default gen_random_uuid(),
  received_at timestamptz not null default now(),
  user_id uuid references auth.users (id) on delete set null,
  session_id text,
  app_version text,
  platform text,
  user_agent text,
  kind text not null check (kind in ('error', 'usage')),
  record jsonb not null
);

create trigger feedback_reports_touch before update on public.feedback_reports
  for each row execute function public.touch_updated_at();
create trigger user_preferences_touch before update on public.user_preferences
  for each row execute function public.touch_updated_at();
create trigger keyboard_shortcuts_touch before update on public.keyboard_shortcuts
  for each row execute function public.touch_updated_at();

alter table public.agent_conversations enable row level security;
alter table public.agent_messages enable row level security;
alter table public.agent_memories enable row level security;
alter table public.agent_tool_runs enable row level security;
alter table public.feedback_reports enable row level security;
alter table public.user_preferences enable row level security;
alter table public.keyboard_shortcuts enable row level security;
alter table public.client_reports enable row level security;

create policy conversations_own on public.agent_conversations for all to authenticated
  using (user_id = auth.uid()) with check (user_id = auth.uid());
create policy messages_own on public.agent_messages for all to authenticated
  using (user_id = auth.uid())
  with check (user_id = auth.uid() and exists (
    select 1 from public.agent_conversations c where c.id = conversation_id and c.user_id = auth.uid()));
create policy memories_own on public.agent_memories for all to authenticated
  using (user_id = auth.uid()) with check (user_id = auth.uid());
create policy tool_runs_read on public.agent_tool_runs for select to authenticated
  using (user_id = auth.uid());
create policy tool_runs_create on public.agent_tool_runs for insert to authenticated
  with check (user_id = auth.uid());
create policy feedback_read on public.feedback_reports for select to authenticated
  using (user_id = auth.uid());
create policy feedback_create on public.feedback_reports for insert to authenticated
  with check (user_id = auth.uid());
create policy preferences_own on public.user_preferences for all to authenticated
  using (user_id = auth.uid()) with check (user_id = auth.uid());
create policy shortcuts_own on public.keyboard_shortcuts for all to authenticated
  using (user_id = auth.uid()) with check (user_id = auth.uid());

grant select, insert, update, delete on public.agent_conversations, public.agent_messages,
  public.agent_memories, public.agent_tool_runs, public.feedback_reports, public.user_preferences,
  public.keyboard_shortcuts to authenticated, service_role;
grant select, insert on public.client_reports to service_role;
