-- State the service keeps for itself and that every backend process on one database shares.

-- Attempts counted by the rate limits (sign-in, mails), per limit and key: one row per attempt
-- inside the window; older rows are removed as new attempts arrive.
create table auth.rate_limit_attempts (
  key text not null,
  attempted_at timestamptz not null default clock_timestamp()
);
create index rate_limit_attempts_key on auth.rate_limit_attempts (key, attempted_at);
create index rate_limit_attempts_age on auth.rate_limit_attempts (attempted_at);

-- Every request switches to one of these roles; an account that is not a superuser may only do
-- so as their member.
grant anon, authenticated, service_role to current_user;

-- Messages between backend processes too long for a notification travel through this table; the
-- notification names the row. Rows are kept a minute, long after every process read them.
create table quorvale_meta.relayed_messages (
  id bigint generated always as identity primary key,
  body text not null,
  sent_at timestamptz not null default now()
);
