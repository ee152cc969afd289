-- The place-name maps: scanned paper maps that place-name research refers to, each with
-- its archive, type, name, district and county. A map's pictures live in the shared media
-- store, linked by media_fil_kopling (table 1800, the map's kart_id); the first linked
-- picture is the map's standard one. Users read through the views; the map archive's
-- staff (zylr_namn_kart) write them. Nothing here commits.

create schema if not exists zyl_namn_kart;

create table if not exists zyl_namn_kart.kart_arkiv (
  kart_arkiv varchar(200) primary key,
  rowid bigint generated always as identity unique
);

create table if not exists zyl_namn_kart.kart_type (
  kart_type varchar(200) primary key,
  rowid bigint generated always as identity unique
);

create table if not exists zyl_namn_kart.kart (
  kart_id bigint primary key,
  kart_arkiv varchar(200) not null references zyl_namn_kart.kart_arkiv,
  kart_type varchar(200) not null references zyl_namn_kart.kart_type,
  kart_namn varchar(200),
  herad varchar(200),
  fylke varchar(200),
  kommentar text,
  rowid bigint generated always as identity unique
);

-- New maps' keys, above the demo's.
create sequence if not exists zyl_namn_kart.seq_kart_id start with 1000;

-- A deleted map takes its link rows along (its files stay in the store).
create or replace function zyl_namn_kart.kart_slett_kopling() returns trigger
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
  delete from zyl_felles.media_fil_kopling k where k.tabell_id = 1800 and k.rad_id = old.kart_id;
  return null;
end $$;
revoke execute on function zyl_namn_kart.kart_slett_kopling() from public;

create or replace trigger kart_slett_kopling after delete on zyl_namn_kart.kart
  for each row execute function zyl_namn_kart.kart_slett_kopling();

create or replace view zyl_namn_kart.v_kart_arkiv as
select kart_arkiv, rowid from zyl_namn_kart.kart_arkiv;

create or replace view zyl_namn_kart.v_kart_type as
select kart_type, rowid from zyl_namn_kart.kart_type;

-- Simple enough to be written through, and locked row by row while edited.
create or replace view zyl_namn_kart.v_kart as
select kart_id, kart_arkiv, kart_type, kart_namn, herad, fylke, kommentar, rowid from zyl_namn_kart.kart;

-- A map's pictures with their content: the first linked one is the standard one.
create or replace view zyl_namn_kart.v_kart_bilde as
select k.rad_id::bigint as kart_id, k.mediafil_id as media_objekt_id,
       m.bilde_file_format::varchar(4000) as format, m.bilde as data,
       case when row_number() over (partition by k.rad_id order by k.registrert, k.mediafil_id) = 1
            then 1 else 0 end as standard
  from zyl_felles.media_fil_kopling k
  join zyl_felles.media_fil m on m.mediafil_id = k.mediafil_id
 where k.tabell_id = 1800;

grant usage on schema zyl_namn_kart to zyl_brukar;
grant select on zyl_namn_kart.v_kart_arkiv, zyl_namn_kart.v_kart_type, zyl_namn_kart.v_kart_bilde to zyl_brukar;
grant select on zyl_namn_kart.v_kart to zyl_brukar;
-- An earlier set-up let every user write the maps.
revoke insert, update, delete on zyl_namn_kart.v_kart from zyl_brukar;
revoke usage on sequence zyl_namn_kart.seq_kart_id from zyl_brukar;
grant select on sequence zyl_namn_kart.seq_kart_id to zyl_brukar;
grant usage on schema zyl_namn_kart to zylr_namn_kart;
grant insert, update, delete on zyl_namn_kart.v_kart to zylr_namn_kart;
grant usage on sequence zyl_namn_kart.seq_kart_id to zylr_namn_kart;
