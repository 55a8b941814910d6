-- Who may read and write stored objects, decided by the database through indexed lookups.
--
-- An object is readable by the owner of its folder, by whoever uploaded it, and by anyone who can
-- read a row that refers to it: a project (its tracks or thumbnail), a sound or a generation.
-- Rows refer to objects by address, in any of the forms the clients store: the public form
-- ".../storage/v1/object/public/<bucket>/<name>", the signed and authenticated forms, and the bare
-- "<bucket>/<name>". The objects each project refers to are kept in `project_objects`, written
-- whenever the project's tracks or thumbnail change; sounds and generations are looked up through
-- expression indexes on their address columns.

-- Text with its percent-escapes decoded, as the storage routes decode object names; text whose
-- escapes do not decode to UTF-8 is kept as written, so a save never fails on it.
create function public.percent_decoded(_text text) returns text
language plpgsql immutable strict
as $$
declare
  decoded bytea := '';
  i integer := 1;
begin
  while i <= length(_text) loop
    if substr(_text, i, 1) = '%' and substr(_text, i + 1, 2) ~ '^[0-9A-Fa-f]{2}$' then
      decoded := decoded || decode(substr(_text, i + 1, 2), 'hex');
      i := i + 3;
    else
      decoded := decoded || convert_to(substr(_text, i, 1), 'UTF8');
      i := i + 1;
    end if;
  end loop;
  return convert_from(decoded, 'UTF8');
exception when others then
  return _text;
end
$$;

-- "<bucket>/<name>" of the object an address names, or null when it names none. It runs for
-- every string of a project on each save, so it takes the address apart with string functions
-- (a regular expression costs many times more here); only names with escapes pay for decoding.
create function public.storage_object_key(_address text) returns text
language plpgsql immutable strict
as $$
declare
  at integer := strpos(_address, '/storage/v1/object/');
  key text := _address;
begin
  if at > 0 then
    key := substr(_address, at + length('/storage/v1/object/'));
    key := case
      when starts_with(key, 'public/') then substr(key, length('public/') + 1)
      when starts_with(key, 'sign/') then substr(key, length('sign/') + 1)
      when starts_with(key, 'authenticated/') then substr(key, length('authenticated/') + 1)
      else key
    end;
  end if;
  key := split_part(split_part(key, '?', 1), '#', 1);
  if not (starts_with(key, 'audio/') or starts_with(key, 'sounds/')) or key in ('audio/', 'sounds/') then
    return null;
  end if;
  if strpos(key, '%') = 0 then
    return key;
  end if;
  return public.percent_decoded(key);
end
$$;

-- The user whose folder holds an object: "<user id>/…" or "<folder>/<user id>/…" for the
-- folders the studio writes on a user's behalf; null for any other name.
create function public.object_folder_owner(_name text) returns uuid
language sql immutable strict
as $$
  select case
    when split_part(_name, '/', 1) ~* '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$'
      then split_part(_name, '/', 1)::uuid
    when split_part(_name, '/', 1) in ('generated', 'recordings', 'exports', 'covers', 'daw-import')
         and split_part(_name, '/', 2) ~* '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$'
      then split_part(_name, '/', 2)::uuid
  end
$$;

-- Whether the caller may store, replace or remove this object: users only in their own folders,
-- the service's own key anywhere.
create function public.can_write_object(_bucket text, _name text) returns boolean
language sql stable
as $$
  select auth.role() is not distinct from 'service_role'
    or coalesce(_bucket in ('audio', 'sounds') and public.object_folder_owner(_name) = auth.uid(), false)
$$;

create table public.project_objects (
  project_id uuid not null references public.projects (id) on delete cascade,
  bucket_id text not null,
  name text not null,
  primary key (project_id, bucket_id, name)
);
create index project_objects_object_idx on public.project_objects (bucket_id, name);

-- The keys of every object a project's tracks (any string at any depth: clips, takes, frozen
-- audio, instruments) or thumbnail name.
create function public.project_object_keys(_tracks jsonb, _thumbnail_url text) returns setof text
language sql immutable
as $$
  select distinct object_key from (
    select public.storage_object_key(value #>> '{}') as object_key
      from jsonb_path_query(_tracks, 'strict $.** ? (@.type() == "string")') as value
    union all
    select public.storage_object_key(_thumbnail_url)
  ) keys
  where object_key is not null
$$;

create function public.projects_record_objects() returns trigger
language plpgsql security definer set search_path = public
as $$
begin
  if tg_op = 'UPDATE' then
    delete from public.project_objects where project_id = new.id;
  end if;
  insert into public.project_objects (project_id, bucket_id, name)
    select new.id, split_part(object_key, '/', 1), substr(object_key, strpos(object_key, '/') + 1)
      from public.project_object_keys(new.tracks, new.thumbnail_url) as object_key;
  return null;
end
$$;
create trigger projects_record_objects after insert on public.projects
  for each row execute function public.projects_record_objects();
create trigger projects_record_objects_on_change after update of tracks, thumbnail_url on public.projects
  for each row
  when (old.tracks is distinct from new.tracks or old.thumbnail_url is distinct from new.thumbnail_url)
  execute function public.projects_record_objects();

insert into public.project_objects (project_id, bucket_id, name)
  select p.id, split_part(object_key, '/', 1), substr(object_key, strpos(object_key, '/') + 1)
    from public.projects p, public.project_object_keys(p.tracks, p.thumbnail_url) as object_key;

alter table public.project_objects enable row level security;
-- A project's objects are visible exactly when the project is; only the trigger above writes them.
create policy project_objects_read on public.project_objects for select to anon, authenticated
  using (exists (select 1 from public.projects p where p.id = project_id));
grant select on public.project_objects to anon, authenticated, service_role;

create index sounds_file_object_idx on public.sounds (public.storage_object_key(file_url));
create index ai_generations_result_object_idx on public.ai_generations (public.storage_object_key(result_url));
create index ai_generations_thumbnail_object_idx
  on public.ai_generations (public.storage_object_key(metadata->>'thumbnail_url'));

-- Whether the caller may read an object: their own folder, or an object a row they can read
-- refers to. Runs as the caller, so the tables' policies decide which rows count.
create or replace function public.can_read_object(_bucket text, _name text) returns boolean
language sql stable
as $$
  select public.can_write_object(_bucket, _name)
    or exists (select 1 from public.project_objects o where o.bucket_id = _bucket and o.name = _name)
    or exists (select 1 from public.sounds s where public.storage_object_key(s.file_url) = _bucket || '/' || _name)
    or exists (select 1 from public.ai_generations g
                where public.storage_object_key(g.result_url) = _bucket || '/' || _name
                   or public.storage_object_key(g.metadata->>'thumbnail_url') = _bucket || '/' || _name)
$$;

grant execute on function public.percent_decoded(text), public.storage_object_key(text), public.object_folder_owner(text),
  public.can_write_object(text, text), public.project_object_keys(jsonb, text)
  to anon, authenticated, service_role;

-- The storage service's own index of objects, under the same rules: uploaders keep access to
-- what they stored; everything else goes through the functions above.
create policy studio_objects_read on storage.objects for select to anon, authenticated
  using (owner = auth.uid() or public.can_read_object(bucket_id, name));
create policy studio_objects_create on storage.objects for insert to authenticated
  with check (public.can_write_object(bucket_id, name));
create policy studio_objects_replace on storage.objects for update to authenticated
  using (public.can_write_object(bucket_id, name)) with check (public.can_write_object(bucket_id, name));
create policy studio_objects_remove on storage.objects for delete to authenticated
  using (public.can_write_object(bucket_id, name));
