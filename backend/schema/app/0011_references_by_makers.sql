-- A row that names an object opens it to the row's readers only when the object is its maker's to
-- share. Otherwise anyone could put the address of another user's private file into a project,
-- sound or generation of their own and read the file through it.
--
-- An object's makers are the user whose folder holds it and the user who uploaded it. Objects
-- outside every user's folder are written by the service alone and are not private to anyone.
-- A project may refer to objects made by any of its members, judged when the project is saved; a
-- reference already recorded stays while the project keeps it, so removing a member does not take
-- the clips they contributed away from the others. A sound or generation opens only objects made
-- by the user it belongs to.

-- Whether the user has any role on the project: owner, accepted collaborator or team member.
create function studio_internal.is_project_member(_user uuid, _project_id uuid) returns boolean
language sql stable security definer set search_path = public
as $$
  select exists (select 1 from public.projects p where p.id = _project_id and p.user_id = _user)
    or exists (select 1 from public.project_collaborators c
                where c.project_id = _project_id and c.user_id = _user and c.accepted_at is not null)
    or exists (select 1 from public.projects p join public.team_members m on m.team_id = p.team_id
                where p.id = _project_id and m.user_id = _user)
$$;

-- Whether the user made the object: owns its folder or uploaded it. An object in no user's folder
-- counts as made by anyone.
create function studio_internal.object_made_by(_bucket text, _name text, _user uuid) returns boolean
language sql stable security definer set search_path = public
as $$
  select coalesce(public.object_folder_owner(_name) = _user, true)
    or exists (select 1 from storage.objects o where o.bucket_id = _bucket and o.name = _name and o.owner = _user)
$$;

-- Whether a member of the project made the object (the service may refer to any object).
create function studio_internal.object_made_by_member(_bucket text, _name text, _project_id uuid) returns boolean
language sql stable security definer set search_path = public
as $$
  select auth.role() is not distinct from 'service_role'
    or public.object_folder_owner(_name) is null
    or studio_internal.is_project_member(public.object_folder_owner(_name), _project_id)
    or exists (select 1 from storage.objects o
                where o.bucket_id = _bucket and o.name = _name
                  and studio_internal.is_project_member(o.owner, _project_id))
$$;

revoke execute on function studio_internal.is_project_member(uuid, uuid),
  studio_internal.object_made_by(text, text, uuid),
  studio_internal.object_made_by_member(text, text, uuid) from public;
grant execute on function studio_internal.object_made_by(text, text, uuid) to anon, authenticated, service_role;

-- Keeps the recorded references a save still names, drops the ones it no longer names and
-- records the new ones whose objects the project's members made.
create or replace function public.projects_record_objects() returns trigger
language plpgsql security definer set search_path = public
as $$
begin
  with named as (
    select split_part(object_key, '/', 1) as bucket_id, substr(object_key, strpos(object_key, '/') + 1) as name
      from public.project_object_keys(new.tracks, new.thumbnail_url) as object_key
  ), dropped as (
    delete from public.project_objects o
     where o.project_id = new.id
       and not exists (select 1 from named n where n.bucket_id = o.bucket_id and n.name = o.name)
  )
  insert into public.project_objects (project_id, bucket_id, name)
    select new.id, n.bucket_id, n.name from named n
     where studio_internal.object_made_by_member(n.bucket_id, n.name, new.id)
  on conflict do nothing;
  return null;
end
$$;

-- Whether the caller may read an object: their own folder, an object a project they can read
-- refers to, or one a sound or generation they can read names and whose owner made it.
create or replace function public.can_read_object(_bucket text, _name text) returns boolean
language plpgsql stable
as $$
begin
  return public.can_write_object(_bucket, _name)
    or exists (select 1 from public.project_objects o where o.bucket_id = _bucket and o.name = _name)
    or exists (select 1 from public.sounds s
                where s.id in (select studio_internal.sounds_naming(_bucket || '/' || _name))
                  and studio_internal.object_made_by(_bucket, _name, s.created_by))
    or exists (select 1 from public.ai_generations g
                where g.id in (select studio_internal.generations_naming(_bucket || '/' || _name))
                  and studio_internal.object_made_by(_bucket, _name, g.user_id));
end
$$;
