-- The meta-dictionary's routines for its editors' tools. finn_grammatikk turns a grammar
-- as a user types it, the grammar itself or its short form, into its id; a text that names
-- no grammar is refused with the text in the message.

create schema if not exists metaordboka_pkg;
grant usage on schema metaordboka_pkg to zyl_brukar;

create or replace function metaordboka_pkg.finn_grammatikk(p_grammatikk text) returns integer
language plpgsql stable security definer set search_path = pg_catalog, pg_temp as $$
declare
  id integer;
begin
  select g.gram_id into id from zyl_leks_metaordbok.grammatikk g where g.grammatikk = p_grammatikk;
  if id is null then
    -- Short forms need not be unique: the oldest grammar wins, the same every time.
    select g.gram_id into id from zyl_leks_metaordbok.grammatikk g
     where g.kortform = p_grammatikk order by g.gram_id limit 1;
  end if;
  if id is null then
    raise exception 'Ukjend grammatikk: %', coalesce(p_grammatikk, '') using errcode = 'P0002';
  end if;
  return id;
end $$;

revoke execute on all functions in schema metaordboka_pkg from public;
grant execute on all functions in schema metaordboka_pkg to zyl_brukar;
