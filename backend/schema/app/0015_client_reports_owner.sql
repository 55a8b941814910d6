-- Diagnostics stay written by the service only ("log-events" redacts them first), and each person
-- may read what their own sessions sent (the settings page lists it). A stored record is at most
-- 16 KB; the function cuts larger ones before they get here. Both readers go newest first.

create policy client_reports_owner_read on public.client_reports for select to authenticated
  using (user_id = auth.uid());
grant select on public.client_reports to authenticated;

alter table public.client_reports
  add constraint client_reports_record_size check (octet_length(record::text) <= 16384);

create index client_reports_recent on public.client_reports (kind, received_at desc);
create index client_reports_by_user on public.client_reports (user_id, received_at desc);
