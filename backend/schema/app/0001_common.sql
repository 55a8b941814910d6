-- Shared helpers and the grants every table below relies on; access itself is decided by the
-- row-level policies of each table.

grant usage on schema public to anon, authenticated, service_role;

create function public.touch_updated_at() returns trigger
language plpgsql
as $$
begin
  new.updated_at := now();
  return new;
end
$$;
