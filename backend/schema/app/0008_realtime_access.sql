-- Who may use which realtime topic. The realtime server knows no topic by name: it asks these
-- functions, as the caller, before every join and every broadcast. A hosted service's realtime
-- authorisation can call the same functions from its policies (see ../../README.md).
--
-- "studio-<project id>" is the live session of one project: joining it needs read access to the
-- project, and a "collaboration-event" sent there (an edit every receiver applies as the user the
-- payload names) must name the sender and come from someone who may edit the project. Every other
-- topic and event is open.

-- The project a "studio-<project id>" topic belongs to; null for any other topic.
create function public.studio_topic_project(_topic text) returns uuid
language sql immutable strict
as $$
  select case
    when _topic ~ '^studio-[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$'
      then substr(_topic, length('studio-') + 1)::uuid
  end
$$;

create function public.realtime_can_join(_topic text) returns boolean
language sql stable
as $$
  select case
    when not starts_with(_topic, 'studio-') then true
    else exists (select 1 from public.projects where id = public.studio_topic_project(_topic))
  end
$$;

-- The service's own key is trusted here as everywhere else. The role is read for every event,
-- so a collaborator who loses access stops being heard at once.
create function public.realtime_can_broadcast(_topic text, _event text, _payload jsonb) returns boolean
language sql stable
as $$
  select case
    when _event is distinct from 'collaboration-event' or not starts_with(_topic, 'studio-') then true
    when auth.role() = 'service_role' then true
    when jsonb_typeof(_payload->'userId') is distinct from 'string'
         or _payload->>'userId' is distinct from auth.jwt()->>'sub' then false
    else coalesce(public.project_role(public.studio_topic_project(_topic)), '') in ('owner', 'admin', 'editor')
  end
$$;

grant execute on function public.studio_topic_project(text), public.realtime_can_join(text),
  public.realtime_can_broadcast(text, text, jsonb) to anon, authenticated, service_role;
