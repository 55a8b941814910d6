-- A user's project reads cost in proportion to the projects they may read, not to the table.
--
-- Asking project_role(id) of every row made each read scan the whole table. The policy now
-- names the rows by indexed columns: the caller's own (user_id), public ones, and those shared
-- with them, whose ids are gathered once per statement. The planner can then combine the three
-- indexes instead of reading every row.

-- PL/pgSQL, so that its statement is planned once per connection (see 0010).
create function studio_internal.shared_project_ids() returns uuid[]
language plpgsql stable security definer set search_path = public
as $$
declare
  _uid uuid := auth.uid();
begin
  return array(
    select c.project_id from public.project_collaborators c
      where c.user_id = _uid and c.accepted_at is not null
    union
    select p.id from public.projects p join public.team_members m on m.team_id = p.team_id
      where m.user_id = _uid);
end
$$;
revoke execute on function studio_internal.shared_project_ids() from public;
grant execute on function studio_internal.shared_project_ids() to authenticated;

create index projects_public_updated_at_idx on public.projects (updated_at desc) where is_public;

drop policy projects_read on public.projects;
create policy projects_read on public.projects for select to authenticated
  using (user_id = (select auth.uid())
         or is_public
         or id = any ((select studio_internal.shared_project_ids())::uuid[]));
