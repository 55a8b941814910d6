-- The object index answers to row-level policies, as a hosted service's does: the storage routes
-- read and write it as the caller, and the policies the studio's schema puts on it decide.

alter table storage.objects enable row level security;
grant usage on schema storage to anon, authenticated, service_role;
grant select, insert, update, delete on storage.objects to anon, authenticated, service_role;
