-- Sounds and generations that name an object, found through their expression indexes.
--
-- Under a table's row-level policies, Postgres evaluates the policy before any condition that
-- calls a function not marked leakproof (which only a superuser may mark), so looking a sound up
-- by `storage_object_key(file_url)` as the caller scans every row the caller can see. These
-- helpers find the rows naming an object through the indexes, without the policies;
-- can_read_object then reads those rows as the caller, by primary key, so the policies still
-- decide. They live outside `public` so that the table interface does not offer them to callers.
-- All three are PL/pgSQL so that their statements are planned once per connection, not on every
-- call as a SQL function's are (planning cost more than running them).

create schema studio_internal;
grant usage on schema studio_internal to anon, authenticated, service_role;

create function studio_internal.sounds_naming(_key text) returns setof uuid
language plpgsql stable security definer set search_path = public
as $$
begin
  return query select id from public.sounds where public.storage_object_key(file_url) = _key;
end
$$;

create function studio_internal.generations_naming(_key text) returns setof uuid
language plpgsql stable security definer set search_path = public
as $$
begin
  return query select id from public.ai_generations
    where public.storage_object_key(result_url) = _key
       or public.storage_object_key(metadata->>'thumbnail_url') = _key;
end
$$;

revoke execute on function studio_internal.sounds_naming(text), studio_internal.generations_naming(text) from public;
grant execute on function studio_internal.sounds_naming(text), studio_internal.generations_naming(text)
  to anon, authenticated, service_role;

-- Whether the caller may read an object: their own folder, or an object a row they can read
-- refers to. Runs as the caller, so the tables' policies decide which rows count.
create or replace function public.can_read_object(_bucket text, _name text) returns boolean
language plpgsql stable
as $$
begin
  return public.can_write_object(_bucket, _name)
    or exists (select 1 from public.project_objects o where o.bucket_id = _bucket and o.name = _name)
    or exists (select 1 from public.sounds s
                where s.id in (select studio_internal.sounds_naming(_bucket || '/' || _name)))
    or exists (select 1 from public.ai_generations g
                where g.id in (select studio_internal.generations_naming(_bucket || '/' || _name)));
end
$$;
