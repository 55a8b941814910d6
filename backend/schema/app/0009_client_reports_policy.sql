-- Diagnostics are written and read with the service key only; the policy says so in the schema,
-- where every table names who may use it.

create policy client_reports_service on public.client_reports for all to service_role
  using (true) with check (true);
