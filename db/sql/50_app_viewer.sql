-- The table-to-viewer registry: the viewers the packages offer, the tables each viewer
-- shows, and the package that holds it. The client reads only the view
-- app__tabell_viewer, one row per (table, viewer), a smaller prioritet winning.
--
-- pakke_id is the package's file name in upper case, as the client keys its packages.
-- A viewer-table row with a read role is seen only by sessions that have that role
-- enabled.

create table if not exists zyl_metadata.app__viewer (
  viewer_id varchar(100) primary key,
  viewer_namn varchar(100) not null,
  prioritet integer not null default 50,
  rowid bigint generated always as identity unique
);

create table if not exists zyl_metadata.app__viewer_pakke (
  viewer_id varchar(100) not null
    references zyl_metadata.app__viewer on delete cascade deferrable initially immediate,
  pakke_id varchar(200) not null,
  primary key (viewer_id, pakke_id)
);

create table if not exists zyl_metadata.app__viewer_tabell (
  viewer_id varchar(100) not null
    references zyl_metadata.app__viewer on delete cascade deferrable initially immediate,
  tabell_id integer not null
    references zyl_metadata.skjema__tabell deferrable initially immediate,
  "ktrl#les_rolle" varchar(100),
  rowid bigint generated always as identity unique,
  primary key (viewer_id, tabell_id)
);

create or replace view zyl_metadata.app__tabell_viewer as
select vt.tabell_id, v.viewer_id, vp.pakke_id, v.prioritet
  from zyl_metadata.app__viewer_tabell vt
  join zyl_metadata.app__viewer v on v.viewer_id = vt.viewer_id
  join zyl_metadata.app__viewer_pakke vp on vp.viewer_id = v.viewer_id
 where vt."ktrl#les_rolle" is null
    or upper(vt."ktrl#les_rolle") in (select role from zyl_metadata.session_roles);

grant select on zyl_metadata.app__viewer, zyl_metadata.app__viewer_pakke, zyl_metadata.app__viewer_tabell,
  zyl_metadata.app__tabell_viewer to zyl_brukar;
grant insert, update, delete on zyl_metadata.app__viewer, zyl_metadata.app__viewer_pakke,
  zyl_metadata.app__viewer_tabell to zyl_forvaltar;
