-- What the library and dashboard pages rely on: a sound row holds a clean title, a tempo and a
-- length in range and a bounded tag list, whoever writes it (the pages check the same, but any
-- client may call the table interface); indexes serve Discover's filters and sorts and the
-- dashboard's count of generations. The checks are NOT VALID so that rows written before them
-- stay readable; every new write is checked.

alter table public.sounds
  add constraint sounds_title_clean
    check (length(btrim(title)) between 1 and 200 and title !~ '[[:cntrl:]]') not valid,
  add constraint sounds_description_length check (description is null or length(description) <= 2000) not valid,
  add constraint sounds_file_url_given check (length(btrim(file_url)) > 0) not valid,
  add constraint sounds_bpm_range check (bpm is null or bpm between 20 and 300) not valid,
  add constraint sounds_duration_range check (duration is null or duration >= 0) not valid,
  add constraint sounds_tags_bounded check (cardinality(tags) <= 30) not valid;

-- Discover: public rows by genre, by tag overlap, and by the popular and downloaded orders.
create index sounds_public_genre_idx on public.sounds (genre, created_at desc) where is_public;
create index sounds_tags_idx on public.sounds using gin (tags);
create index sounds_public_likes_idx on public.sounds (like_count desc) where is_public;
create index sounds_public_downloads_idx on public.sounds (download_count desc) where is_public;

-- A user's likes are read per user (the Liked list), and a sound's likes are removed with it.
create index user_sound_likes_sound_id_idx on public.user_sound_likes (sound_id);
create index user_sound_downloads_sound_id_idx on public.user_sound_downloads (sound_id);

-- The dashboard counts a user's generations with a stored result without reading them.
create index ai_generations_user_results_idx on public.ai_generations (user_id) where result_url is not null;
