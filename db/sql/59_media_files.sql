-- The central store of media files (scanned pictures): one row per file with its picture
-- and the properties the client reads from it, the files staged by upload before they
-- are linked, and the links from a file to the rows of application tables it belongs to.
-- A row records who made it and a staged file who staged it (upper(session_user)): a
-- picture is written by its row's maker or a metadata administrator, and a staged file
-- is never replaced or linked by another user.

create schema if not exists zyl_felles;

create sequence if not exists zyl_felles.media_fil_seq;
create sequence if not exists zyl_felles.media_fil_sti_seq;

create table if not exists zyl_felles.media_fil (
  rowid bigint generated always as identity unique,
  mediafil_id integer primary key,
  bilde bytea,
  bilde_width integer,
  bilde_height integer,
  bilde_content_length integer,
  bilde_file_format varchar(40),
  bilde_mime_type varchar(100),
  filnamn varchar(400),
  oppretta timestamp(0) not null default localtimestamp(0)
);

-- Stands in for the server's files: write_to_file puts the bytes here under their path.
create table if not exists zyl_felles.media_fil_lager (
  filnamn varchar(400) primary key,
  innhald bytea not null
);

-- Rows made before makers were kept have none: only metadata administrators change them.
alter table zyl_felles.media_fil add column if not exists eigar varchar(128);
alter table zyl_felles.media_fil_lager add column if not exists eigar varchar(128);

create or replace function zyl_felles.metadata_administrator() returns boolean
language sql stable set search_path = pg_catalog, pg_temp as $$
  select pg_catalog.pg_has_role(session_user, 'zyl_forvaltar', 'MEMBER')
$$;

-- Raises 42501 unless the session user made the media file or administers the metadata.
create or replace procedure zyl_felles.krev_mediefil_eigar(p_mediafil_id integer, p_eigar text)
language plpgsql set search_path = pg_catalog, pg_temp as $$
begin
  if p_eigar is distinct from upper(session_user) and not zyl_felles.metadata_administrator() then
    raise exception 'Mediefila % er ikkje di', p_mediafil_id using errcode = '42501';
  end if;
end $$;

-- The picture columns users may update directly (the client's picture operations).
create or replace function zyl_felles.media_fil_bilde_eigar() returns trigger
language plpgsql set search_path = pg_catalog, pg_temp as $$
begin
  if current_user <> 'zyl_owner'
     and (new.bilde, new.bilde_width, new.bilde_height, new.bilde_content_length, new.bilde_file_format,
          new.bilde_mime_type)
         is distinct from
         (old.bilde, old.bilde_width, old.bilde_height, old.bilde_content_length, old.bilde_file_format,
          old.bilde_mime_type) then
    call zyl_felles.krev_mediefil_eigar(old.mediafil_id, old.eigar);
  end if;
  return new;
end $$;
create or replace trigger media_fil_bilde_eigar before update on zyl_felles.media_fil
  for each row execute function zyl_felles.media_fil_bilde_eigar();

create table if not exists zyl_felles.media_fil_kopling (
  mediafil_id integer not null references zyl_felles.media_fil on delete cascade,
  skjema varchar(100),
  tabell_id integer not null,
  rad_id integer not null,
  prosess text,
  fil_filmnr varchar(400),
  registrert timestamp(0) not null default localtimestamp(0),
  primary key (mediafil_id, tabell_id, rad_id)
);

-- The picture views find a row's files by table and row.
create index if not exists media_fil_kopling_rad on zyl_felles.media_fil_kopling (tabell_id, rad_id);

grant usage on schema zyl_felles to zyl_brukar;
grant select on zyl_felles.media_fil, zyl_felles.media_fil_kopling to zyl_brukar;
grant select, delete on zyl_felles.media_fil, zyl_felles.media_fil_kopling, zyl_felles.media_fil_lager to zyl_forvaltar;
grant update (bilde, bilde_width, bilde_height, bilde_content_length, bilde_file_format, bilde_mime_type)
  on zyl_felles.media_fil to zyl_brukar;

-- The package. Its routines write the store the users cannot write themselves; none
-- commits, so the caller's transaction decides.
create schema if not exists media_file_utilities;
revoke all on schema media_file_utilities from public;

create or replace function media_file_utilities.new_empty_external_mediafile() returns integer
language sql security definer set search_path = pg_catalog, pg_temp as $$
  insert into zyl_felles.media_fil (mediafil_id, eigar) values (nextval('zyl_felles.media_fil_seq'), upper(session_user))
  returning mediafil_id
$$;

create or replace function media_file_utilities.get_dest_path(format_id double precision, tabell_id double precision)
returns text
language sql security definer set search_path = pg_catalog, pg_temp as $$
  select '/media/' || tabell_id::bigint || '/' || format_id::bigint || '/' || nextval('zyl_felles.media_fil_sti_seq')
$$;

create or replace function media_file_utilities.write_to_file(blob bytea, filename text) returns void
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
  insert into zyl_felles.media_fil_lager as l (filnamn, innhald, eigar) values (filename, blob, upper(session_user))
  on conflict (filnamn) do update set innhald = excluded.innhald where l.eigar = excluded.eigar;
  if not found then
    raise exception 'Fila % er lagd fram av ein annan brukar', filename using errcode = '42501';
  end if;
end
$$;

create or replace procedure media_file_utilities.connect_media_fil_to_filename(mediafil_id double precision,
                                                                              filename text)
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
declare
  v_innhald bytea;
  v_eigar text;
begin
  select m.eigar into v_eigar from zyl_felles.media_fil m
   where m.mediafil_id = connect_media_fil_to_filename.mediafil_id for update;
  if not found then
    raise exception 'Fann ikkje mediefil %', connect_media_fil_to_filename.mediafil_id;
  end if;
  call zyl_felles.krev_mediefil_eigar(connect_media_fil_to_filename.mediafil_id::integer, v_eigar);
  delete from zyl_felles.media_fil_lager l
   where l.filnamn = filename
     and (l.eigar = upper(session_user) or zyl_felles.metadata_administrator())
  returning l.innhald into v_innhald;
  if not found and exists (select 1 from zyl_felles.media_fil_lager l where l.filnamn = filename) then
    raise exception 'Fila % er lagd fram av ein annan brukar', filename using errcode = '42501';
  elsif not found then
    raise exception 'Fann ikkje fila %', filename;
  end if;
  update zyl_felles.media_fil m set bilde = v_innhald, filnamn = filename
   where m.mediafil_id = connect_media_fil_to_filename.mediafil_id;
end
$$;

-- Registers the picture for one row of an application table: the row must exist and
-- the user must be able to read its table.
create or replace function media_file_utilities.loadimage(v_mediafil_id double precision, v_schema text,
                                                          v_rad_id double precision, v_tabell_id double precision,
                                                          v_process_string text, v_fil_filmnr text)
returns integer
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
declare
  v_navn text;
  v_skjema text;
  v_tabell regclass;
  v_nokkel text;
  v_finst boolean;
begin
  if not exists (select 1 from zyl_felles.media_fil m
                  where m.mediafil_id = v_mediafil_id and length(m.bilde) > 0) then
    raise exception 'Mediefil % har ikkje innhald', v_mediafil_id::bigint;
  end if;
  select t.navn, t.skjema into v_navn, v_skjema from zyl_metadata.skjema__tabell t where t.tabell_id = v_tabell_id;
  if not found then
    raise exception 'Ukjend tabell: %', v_tabell_id::bigint;
  end if;
  if position('.' in v_navn) > 0 then
    v_skjema := coalesce(v_skjema, split_part(v_navn, '.', 1));
    v_navn := split_part(v_navn, '.', 2);
  end if;
  v_skjema := coalesce(nullif(v_schema, ''), v_skjema);
  v_tabell := to_regclass(format('%I.%I', lower(v_skjema), lower(v_navn)));
  if v_tabell is null then
    raise exception 'Fann ikkje tabellen %.%', v_skjema, v_navn;
  end if;
  if not has_table_privilege(session_user, v_tabell, 'select') then
    raise exception 'Ingen tilgang til tabellen %.%', v_skjema, v_navn using errcode = '42501';
  end if;
  select a.attname into v_nokkel
    from pg_catalog.pg_index i
    join pg_catalog.pg_attribute a on a.attrelid = i.indrelid and a.attnum = i.indkey[0]
   where i.indrelid = v_tabell and i.indisprimary and i.indnatts = 1;
  -- A view has no index: the metadata names its key.
  if v_nokkel is null then
    select lower(t.primaer_nokkel_felt) into v_nokkel from zyl_metadata.skjema__tabell t
     where t.tabell_id = v_tabell_id and position(',' in coalesce(t.primaer_nokkel_felt, '')) = 0;
  end if;
  if v_nokkel is null then
    raise exception 'Tabellen %.% har ikkje ein primærnøkkel av eitt felt', v_skjema, v_navn;
  end if;
  execute format('select exists (select 1 from %s where %I = $1)', v_tabell, v_nokkel) into v_finst using v_rad_id;
  if not v_finst then
    raise exception 'Fann ikkje rad % i %.%', v_rad_id::bigint, v_skjema, v_navn;
  end if;
  insert into zyl_felles.media_fil_kopling (mediafil_id, skjema, tabell_id, rad_id, prosess, fil_filmnr)
  values (v_mediafil_id, v_skjema, v_tabell_id, v_rad_id, v_process_string, v_fil_filmnr)
  on conflict (mediafil_id, tabell_id, rad_id)
  do update set prosess = excluded.prosess, fil_filmnr = excluded.fil_filmnr, registrert = localtimestamp(0);
  return 1;
end
$$;

create or replace procedure media_file_utilities.debug_message(p_text text)
language plpgsql set search_path = pg_catalog, pg_temp as $$
begin
  raise debug '%', p_text;
end
$$;

revoke all on all functions in schema media_file_utilities from public;
revoke all on all procedures in schema media_file_utilities from public;
grant usage on schema media_file_utilities to zyl_brukar;
grant execute on all functions in schema media_file_utilities to zyl_brukar;
grant execute on all procedures in schema media_file_utilities to zyl_brukar;
