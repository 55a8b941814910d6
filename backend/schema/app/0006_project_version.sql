-- Every change to a project row is a new version of it, counted by the database: a client saves
-- with a conditional update (`… where version = <the version it loaded>`) and only compares.
-- Whatever version the client sends is replaced, so an old client that sends `version + 1` and a
-- client that sends nothing store the same number.

create function public.projects_next_version() returns trigger
language plpgsql
as $$
begin
  new.version := old.version + 1;
  return new;
end
$$;
create trigger projects_next_version before update on public.projects
  for each row execute function public.projects_next_version();
