-- A project's `duration` is kept in milliseconds; a row made without one starts at 30 seconds.
-- (A default of 30 read as seconds, so every new project opened needing a save.)

alter table public.projects alter column duration set default 30000;
