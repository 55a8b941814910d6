-- Every change to a project's content is a new version of it, counted by the database: a client
-- saves with a conditional update (`… where version = <the version it loaded>`) and only
-- compares. Whatever version the client sends is replaced, so an old client that sends
-- `version + 1` and a client that sends nothing store the same number. Moving a project to a
-- team or changing its visibility (the share dialog, while the studio has the project open)
-- changes who may use it, not its content: that keeps the version, so the studio's next save
-- does not meet a conflict of its own making.

create function public.projects_next_version() returns trigger
language plpgsql
as $$
declare
  access_only public.projects := new;
begin
  access_only.team_id := old.team_id;
  access_only.is_public := old.is_public;
  access_only.updated_at := old.updated_at;
  access_only.version := old.version;
  if access_only is not distinct from old
     and (new.team_id, new.is_public) is distinct from (old.team_id, old.is_public) then
    new.version := old.version;
  else
    new.version := old.version + 1;
  end if;
  return new;
end
$$;
create trigger projects_next_version before update on public.projects
  for each row execute function public.projects_next_version();
