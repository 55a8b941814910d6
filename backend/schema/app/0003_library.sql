-- Sound library, generations, AI musician personas, likes and downloads.

create table public.sounds (
  id uuid primary key default gen_random_uuid(),
  created_by uuid not null default auth.uid() references auth.users (id) on delete cascade,
  title text not null,
  description text,
  artist text,
  file_url text not null,
  genre text,
  tags text[] not null default '{}',
  bpm numeric,
  key text,
  duration numeric,
  is_public boolean not null default false,
  is_free boolean not null default true,
  is_featured boolean not null default false,
  like_count integer not null default 0,
  download_count integer not null default 0,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index sounds_created_by_idx on public.sounds (created_by, created_at desc);
create index sounds_public_idx on public.sounds (created_at desc) where is_public;

create table public.ai_generations (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  request_id text unique,
  type text not null default 'music',
  model text,
  prompt text,
  status text not null default 'pending',
  result_url text,
  error_message text,
  metadata jsonb not null default '{}',
  is_public boolean not null default false,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index ai_generations_user_id_idx on public.ai_generations (user_id, created_at desc);

create table public.ai_musicians (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  name text not null check (length(btrim(name)) > 0),
  role text not null check (role in ('singer', 'drummer', 'mixer', 'synth', 'mastering',
                                     'bassist', 'guitarist', 'producer')),
  description text,
  skills text[] not null default '{}',
  style text,
  personality text,
  is_active boolean not null default true,
  collaborations integer not null default 0 check (collaborations >= 0),
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index ai_musicians_user_id_idx on public.ai_musicians (user_id, created_at desc);

create table public.user_sound_likes (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  sound_id uuid not null references public.sounds (id) on delete cascade,
  created_at timestamptz not null default now(),
  unique (user_id, sound_id)
);

create table public.user_sound_downloads (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  sound_id uuid not null references public.sounds (id) on delete cascade,
  created_at timestamptz not null default now()
);
create index user_sound_downloads_user_id_idx on public.user_sound_downloads (user_id);

create trigger sounds_touch before update on public.sounds
  for each row execute function public.touch_updated_at();
create trigger ai_generations_touch before update on public.ai_generations
  for each row execute function public.touch_updated_at();
create trigger ai_musicians_touch before update on public.ai_musicians
  for each row execute function public.touch_updated_at();

-- Like and download counts are kept by the database: callers cannot set them, and the
-- counters below (running as the table owner) are the only writers.
create function public.sounds_protect_counts() returns trigger
language plpgsql
as $$
begin
  if current_user in ('anon', 'authenticated') then
    if tg_op = 'INSERT' then
      new.like_count := 0;
      new.download_count := 0;
    else
      new.like_count := old.like_count;
      new.download_count := old.download_count;
    end if;
  end if;
  return new;
end
$$;
create trigger sounds_protect_counts before insert or update on public.sounds
  for each row execute function public.sounds_protect_counts();

create function public.count_sound_likes() returns trigger
language plpgsql security definer set search_path = public
as $$
begin
  if tg_op = 'INSERT' then
    update public.sounds set like_count = like_count + 1 where id = new.sound_id;
  else
    update public.sounds set like_count = greatest(like_count - 1, 0) where id = old.sound_id;
  end if;
  return null;
end
$$;
create trigger count_sound_likes after insert or delete on public.user_sound_likes
  for each row execute function public.count_sound_likes();

create function public.count_sound_downloads() returns trigger
language plpgsql security definer set search_path = public
as $$
begin
  if tg_op = 'INSERT' then
    update public.sounds set download_count = download_count + 1 where id = new.sound_id;
  else
    update public.sounds set download_count = greatest(download_count - 1, 0) where id = old.sound_id;
  end if;
  return null;
end
$$;
create trigger count_sound_downloads after insert or delete on public.user_sound_downloads
  for each row execute function public.count_sound_downloads();

alter table public.sounds enable row level security;
alter table public.ai_generations enable row level security;
alter table public.ai_musicians enable row level security;
alter table public.user_sound_likes enable row level security;
alter table public.user_sound_downloads enable row level security;

create policy sounds_read_public on public.sounds for select to anon using (is_public);
create policy sounds_read on public.sounds for select to authenticated
  using (is_public or created_by = auth.uid());
create policy sounds_create on public.sounds for insert to authenticated
  with check (created_by = auth.uid());
create policy sounds_change on public.sounds for update to authenticated
  using (created_by = auth.uid()) with check (created_by = auth.uid());
create policy sounds_delete on public.sounds for delete to authenticated
  using (created_by = auth.uid());

-- Completed generations marked public are readable by anyone (the shared-track page).
create policy generations_read_public on public.ai_generations for select to anon, authenticated
  using (is_public and status = 'completed');
create policy generations_read on public.ai_generations for select to authenticated
  using (user_id = auth.uid());
create policy generations_create on public.ai_generations for insert to authenticated
  with check (user_id = auth.uid());
create policy generations_change on public.ai_generations for update to authenticated
  using (user_id = auth.uid()) with check (user_id = auth.uid());
create policy generations_delete on public.ai_generations for delete to authenticated
  using (user_id = auth.uid());

create policy musicians_own on public.ai_musicians for all to authenticated
  using (user_id = auth.uid()) with check (user_id = auth.uid());

create policy likes_read on public.user_sound_likes for select to authenticated
  using (user_id = auth.uid());
create policy likes_create on public.user_sound_likes for insert to authenticated
  with check (user_id = auth.uid() and exists (select 1 from public.sounds s where s.id = sound_id));
create policy likes_delete on public.user_sound_likes for delete to authenticated
  using (user_id = auth.uid());

create policy downloads_read on public.user_sound_downloads for select to authenticated
  using (user_id = auth.uid());
create policy downloads_create on public.user_sound_downloads for insert to authenticated
  with check (user_id = auth.uid() and exists (select 1 from public.sounds s where s.id = sound_id));

grant select on public.sounds, public.ai_generations to anon;
grant select, insert, update, delete on public.sounds, public.ai_generations, public.ai_musicians,
  public.user_sound_likes, public.user_sound_downloads to authenticated, service_role;
