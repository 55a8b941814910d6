-- Whether the caller may read a stored object that is not under their own folder: it is the
-- audio or artwork of a row the caller can read (a public or own sound, a public generation, a
-- project they own, collaborate on or that is public). Runs as the caller, so the tables'
-- policies decide.
create function public.can_read_object(_bucket text, _name text) returns boolean
language sql stable
as $$
  with target (pattern) as (
    select '%/' || replace(replace(replace(_bucket || '/' || _name, '\', '\\'), '%', '\%'), '_', '\_')
  )
  select exists (
      select 1 from public.sounds s, target t
      where s.file_url like t.pattern or s.file_url like t.pattern || '?%')
    or exists (
      select 1 from public.ai_generations g, target t
      where g.result_url like t.pattern or g.result_url like t.pattern || '?%'
         or g.metadata->>'thumbnail_url' like t.pattern or g.metadata->>'thumbnail_url' like t.pattern || '?%')
    or exists (
      select 1 from public.projects p, target t
      where p.tracks::text like t.pattern || '"%' or p.tracks::text like t.pattern || '?%'
         or p.thumbnail_url like t.pattern)
$$;
grant execute on function public.can_read_object(text, text) to anon, authenticated, service_role;
