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
    references zyl_metadata.app__viewer on delete cascade on update cascade deferrable initially immediate,
  pakke_id varchar(200) not null,
  primary key (viewer_id, pakke_id)
);

create table if not exists zyl_metadata.app__viewer_tabell (
  viewer_id varchar(100) not null
    references zyl_metadata.app__viewer on delete cascade on update cascade deferrable initially immediate,
  tabell_id integer not null
    references zyl_metadata.skjema__tabell deferrable initially immediate,
  "ktrl#les_rolle" varchar(100),
  rowid bigint generated always as identity unique,
  primary key (viewer_id, tabell_id)
);

-- A new viewer is keyed by its name unless given a key; an existing name then collides.
create or replace function zyl_metadata.app__viewer_fill_id() returns trigger
language plpgsql as $$
begin
  new.viewer_id := coalesce(new.viewer_id, new.viewer_namn);
  return new;
end $$;

create or replace trigger app__viewer_fill_id before insert on zyl_metadata.app__viewer
  for each row execute function zyl_metadata.app__viewer_fill_id();

-- The key follows the name, so a renamed viewer takes its packages and tables along.
do $$
declare
  child text;
begin
  foreach child in array array['app__viewer_pakke', 'app__viewer_tabell'] loop
    if not exists (select 1 from pg_constraint
                    where conrelid = format('zyl_metadata.%I', child)::regclass
                      and contype = 'f' and confrelid = 'zyl_metadata.app__viewer'::regclass
                      and confupdtype = 'c') then
      execute format('alter table zyl_metadata.%I drop constraint if exists %I', child, child || '_viewer_id_fkey');
      execute format('alter table zyl_metadata.%I add constraint %I foreign key (viewer_id) '
                     'references zyl_metadata.app__viewer on delete cascade on update cascade '
                     'deferrable initially immediate', child, child || '_viewer_id_fkey');
    end if;
  end loop;
end $$;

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
