-- Teams, projects, version snapshots, collaborators and the invitation procedure.

create table public.teams (
  id uuid primary key default gen_random_uuid(),
  name text not null check (length(btrim(name)) > 0),
  owner_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

create table public.team_members (
  id uuid primary key default gen_random_uuid(),
  team_id uuid not null references public.teams (id) on delete cascade,
  user_id uuid not null references auth.users (id) on delete cascade,
  role text not null default 'member' check (role in ('owner', 'admin', 'member', 'viewer')),
  created_at timestamptz not null default now(),
  unique (team_id, user_id)
);
create index team_members_user_id_idx on public.team_members (user_id);

create table public.projects (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  team_id uuid references public.teams (id) on delete set null,
  name text not null default 'Untitled Project',
  description text,
  bpm numeric not null default 120,
  key text default 'C',
  duration numeric not null default 30,
  tracks jsonb not null default '[]',
  settings jsonb not null default '{}',
  generations jsonb not null default '[]',
  tags text[] not null default '{}',
  thumbnail_url text,
  is_public boolean not null default false,
  version integer not null default 1 check (version >= 1),
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index projects_user_id_updated_at_idx on public.projects (user_id, updated_at desc);
create index projects_team_id_idx on public.projects (team_id);

create table public.project_collaborators (
  id uuid primary key default gen_random_uuid(),
  project_id uuid not null references public.projects (id) on delete cascade,
  user_id uuid references auth.users (id) on delete cascade,
  email text not null check (email = lower(btrim(email)) and email <> ''),
  role text not null default 'editor' check (role in ('viewer', 'editor', 'admin')),
  invited_by uuid default auth.uid() references auth.users (id) on delete set null,
  invited_at timestamptz not null default now(),
  accepted_at timestamptz,
  unique (project_id, email)
);
create index project_collaborators_user_id_idx on public.project_collaborators (user_id);

create table public.project_versions (
  id uuid primary key default gen_random_uuid(),
  project_id uuid not null references public.projects (id) on delete cascade,
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  version_number integer not null default 0,
  name text,
  description text,
  is_auto_save boolean not null default false,
  snapshot_data jsonb not null default '{}',
  created_at timestamptz not null default now(),
  unique (project_id, version_number)
);

create trigger teams_touch before update on public.teams
  for each row execute function public.touch_updated_at();
create trigger projects_touch before update on public.projects
  for each row execute function public.touch_updated_at();

-- The caller's role in a team, or null.
create function public.team_role(_team_id uuid) returns text
language sql stable security definer set search_path = public
as $$
  select role from public.team_members where team_id = _team_id and user_id = auth.uid()
$$;

-- The caller's strongest role on a project: 'owner', 'admin', 'editor', 'viewer' or null.
-- A team's owners and admins administer its projects, members edit them, viewers read them.
create function public.project_role(_project_id uuid) returns text
language sql stable security definer set search_path = public
as $$
  with candidates (role) as (
    select 'owner' from public.projects p where p.id = _project_id and p.user_id = auth.uid()
    union all
    select c.role from public.project_collaborators c
      where c.project_id = _project_id and c.user_id = auth.uid() and c.accepted_at is not null
    union all
    select case m.role when 'owner' then 'admin' when 'admin' then 'admin'
                       when 'member' then 'editor' else 'viewer' end
      from public.projects p join public.team_members m on m.team_id = p.team_id
      where p.id = _project_id and m.user_id = auth.uid()
  )
  select role from candidates
  order by array_position(array['owner', 'admin', 'editor', 'viewer'], role)
  limit 1
$$;

-- The owner of a new team is its first member.
create function public.teams_add_owner() returns trigger
language plpgsql security definer set search_path = public
as $$
begin
  insert into public.team_members (team_id, user_id, role) values (new.id, new.owner_id, 'owner');
  return new;
end
$$;
create trigger teams_add_owner after insert on public.teams
  for each row execute function public.teams_add_owner();

-- Editors change a project's content; who owns it, its team and its visibility are managed by
-- its owner and admins only.
create function public.projects_guard() returns trigger
language plpgsql
as $$
begin
  if current_user not in ('anon', 'authenticated') then
    return new;
  end if;
  if new.user_id is distinct from old.user_id then
    raise exception 'The owner of a project cannot be changed' using errcode = '42501';
  end if;
  if (new.team_id is distinct from old.team_id or new.is_public is distinct from old.is_public)
     and coalesce(public.project_role(old.id), '') not in ('owner', 'admin') then
    raise exception 'Only the owner or an admin of this project can change who has access to it'
      using errcode = '42501';
  end if;
  if new.team_id is distinct from old.team_id and new.team_id is not null
     and coalesce(public.team_role(new.team_id), '') not in ('owner', 'admin', 'member') then
    raise exception 'You can only move a project to a team you are a member of'
      using errcode = '42501';
  end if;
  return new;
end
$$;
create trigger projects_guard before update on public.projects
  for each row execute function public.projects_guard();

create function public.project_versions_number() returns trigger
language plpgsql security definer set search_path = public
as $$
begin
  select coalesce(max(version_number), 0) + 1 into new.version_number
    from public.project_versions where project_id = new.project_id;
  return new;
end
$$;
create trigger project_versions_number before insert on public.project_versions
  for each row execute function public.project_versions_number();

-- Invitations by e-mail: a confirmed account gets access at once; anyone else when they
-- confirm an account with that address.
create function public.invite_project_collaborator(_project_id uuid, _email text, _role text default 'editor')
returns public.project_collaborators
language plpgsql security definer set search_path = public
as $$
declare
  v_email text := lower(btrim(coalesce(_email, '')));
  v_user uuid;
  v_row public.project_collaborators;
begin
  if auth.uid() is null then
    raise exception 'You must be signed in to share a project' using errcode = '42501';
  end if;
  if coalesce(public.project_role(_project_id), '') not in ('owner', 'admin') then
    raise exception 'Only the owner or an admin of this project can invite collaborators'
      using errcode = '42501';
  end if;
  if _role is null or _role not in ('viewer', 'editor', 'admin') then
    raise exception 'Unknown collaborator role: %', _role using errcode = '22023';
  end if;
  if v_email !~ '^[^\s@]+@[^\s@]+\.[^\s@]+$' then
    raise exception 'Please enter a valid email address' using errcode = '22023';
  end if;
  select id into v_user from auth.users
    where lower(email) = v_email and email_confirmed_at is not null;
  if v_user is not null and v_user = (select user_id from public.projects where id = _project_id) then
    raise exception 'You already own this project' using errcode = '22023';
  end if;
  insert into public.project_collaborators (project_id, email, role, user_id, invited_by, accepted_at)
    values (_project_id, v_email, _role, v_user, auth.uid(), case when v_user is not null then now() end)
    on conflict (project_id, email) do update set role = excluded.role
    returning * into v_row;
  return v_row;
end
$$;

create function public.accept_pending_invitations() returns trigger
language plpgsql security definer set search_path = public
as $$
begin
  if new.email_confirmed_at is not null then
    update public.project_collaborators
      set user_id = new.id, accepted_at = now()
      where email = lower(new.email) and accepted_at is null;
  end if;
  return new;
end
$$;
create trigger accept_pending_invitations
  after insert or update of email_confirmed_at on auth.users
  for each row execute function public.accept_pending_invitations();

alter table public.teams enable row level security;
alter table public.team_members enable row level security;
alter table public.projects enable row level security;
alter table public.project_collaborators enable row level security;
alter table public.project_versions enable row level security;

create policy teams_read on public.teams for select to authenticated
  using (owner_id = auth.uid() or public.team_role(id) is not null);
create policy teams_create on public.teams for insert to authenticated
  with check (owner_id = auth.uid());
create policy teams_manage on public.teams for update to authenticated
  using (public.team_role(id) in ('owner', 'admin')) with check (public.team_role(id) in ('owner', 'admin'));
create policy teams_delete on public.teams for delete to authenticated
  using (public.team_role(id) = 'owner');

create policy team_members_read on public.team_members for select to authenticated
  using (public.team_role(team_id) is not null);
create policy team_members_add on public.team_members for insert to authenticated
  with check (public.team_role(team_id) in ('owner', 'admin') and role <> 'owner');
create policy team_members_change on public.team_members for update to authenticated
  using (public.team_role(team_id) in ('owner', 'admin') and role <> 'owner')
  with check (public.team_role(team_id) in ('owner', 'admin') and role <> 'owner');
create policy team_members_remove on public.team_members for delete to authenticated
  using ((public.team_role(team_id) in ('owner', 'admin') and role <> 'owner')
         or (user_id = auth.uid() and role <> 'owner'));

create policy projects_read_public on public.projects for select to anon
  using (is_public);
create policy projects_read on public.projects for select to authenticated
  using (user_id = auth.uid() or is_public or public.project_role(id) is not null);
create policy projects_create on public.projects for insert to authenticated
  with check (user_id = auth.uid()
              and (team_id is null or public.team_role(team_id) in ('owner', 'admin', 'member')));
create policy projects_write on public.projects for update to authenticated
  using (public.project_role(id) in ('owner', 'admin', 'editor'))
  with check (public.project_role(id) in ('owner', 'admin', 'editor'));
create policy projects_delete on public.projects for delete to authenticated
  using (user_id = auth.uid() or public.team_role(team_id) in ('owner', 'admin'));

create policy collaborators_read on public.project_collaborators for select to authenticated
  using (user_id = auth.uid() or public.project_role(project_id) is not null);
create policy collaborators_add on public.project_collaborators for insert to authenticated
  with check (public.project_role(project_id) in ('owner', 'admin'));
create policy collaborators_change on public.project_collaborators for update to authenticated
  using (public.project_role(project_id) in ('owner', 'admin'))
  with check (public.project_role(project_id) in ('owner', 'admin'));
create policy collaborators_remove on public.project_collaborators for delete to authenticated
  using (user_id = auth.uid() or public.project_role(project_id) in ('owner', 'admin'));

create policy versions_read on public.project_versions for select to authenticated
  using (public.project_role(project_id) is not null);
create policy versions_create on public.project_versions for insert to authenticated
  with check (user_id = auth.uid() and public.project_role(project_id) in ('owner', 'admin', 'editor'));
create policy versions_delete on public.project_versions for delete to authenticated
  using (public.project_role(project_id) in ('owner', 'admin'));

grant select on public.projects to anon;
grant select, insert, update, delete on public.teams, public.team_members, public.projects,
  public.project_collaborators, public.project_versions to authenticated, service_role;
grant execute on function public.invite_project_collaborator(uuid, text, text) to authenticated, service_role;
revoke execute on function public.invite_project_collaborator(uuid, text, text) from public, anon;
