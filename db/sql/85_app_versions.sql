-- Stored program and package files: every registered version of a module, compressed,
-- with the views the client reads the current version through. Module ids are file
-- names in upper case; versions are the 64-bit file version numbers.
--
-- A version row with a read role is seen only by sessions that have that role enabled,
-- so a version can be tried by a few users before everyone gets it.

create table if not exists zyl_metadata.app__applikasjon (
  app_id varchar(200) primary key,
  app_namn varchar(200) not null,
  katalog varchar(500) not null default '{app}',
  rowid bigint generated always as identity unique
);

create table if not exists zyl_metadata.app__app_versjonar (
  app_id varchar(200) not null
    references zyl_metadata.app__applikasjon on delete cascade deferrable initially immediate,
  versjon numeric(20) not null,
  binkode bytea,
  bytes integer not null,
  "ktrl#les_rolle" varchar(100),
  rowid bigint generated always as identity unique,
  primary key (app_id, versjon)
);

create table if not exists zyl_metadata.app__pakke (
  pakke_id varchar(200) primary key,
  pakke_namn varchar(200) not null,
  reg_prosedyre varchar(200),
  katalog varchar(500) not null default '{app}',
  rowid bigint generated always as identity unique
);

-- The client inserts packages by name alone; their id is the name in upper case.
create or replace function zyl_metadata.app__pakke_fill_id() returns trigger
language plpgsql as $$
begin
  new.pakke_id := upper(coalesce(new.pakke_id, new.pakke_namn));
  new.katalog := coalesce(new.katalog, '{app}');
  return new;
end $$;

create or replace trigger app__pakke_fill_id before insert on zyl_metadata.app__pakke
  for each row execute function zyl_metadata.app__pakke_fill_id();

create table if not exists zyl_metadata.app__pakke_versjonar (
  pakke_id varchar(200) not null
    references zyl_metadata.app__pakke on delete cascade deferrable initially immediate,
  versjon numeric(20) not null,
  bpl bytea,
  bytes integer not null,
  "ktrl#les_rolle" varchar(100),
  rowid bigint generated always as identity unique,
  primary key (pakke_id, versjon)
);

create table if not exists zyl_metadata.app__pakke_versjonar_kopling (
  pakke_id varchar(200) not null,
  versjon numeric(20) not null,
  basis_pakke_id varchar(200) not null,
  basis_versjon numeric(20) not null,
  primary key (pakke_id, versjon, basis_pakke_id, basis_versjon),
  foreign key (pakke_id, versjon) references zyl_metadata.app__pakke_versjonar
    on delete cascade deferrable initially immediate,
  foreign key (basis_pakke_id, basis_versjon) references zyl_metadata.app__pakke_versjonar
    on delete cascade deferrable initially immediate
);

create table if not exists zyl_metadata.app__app_pakke_ver_kpl (
  app_id varchar(200) not null,
  app_versjon numeric(20) not null,
  pakke_id varchar(200) not null,
  pakke_versjon numeric(20) not null,
  primary key (app_id, app_versjon, pakke_id, pakke_versjon),
  foreign key (app_id, app_versjon) references zyl_metadata.app__app_versjonar
    on delete cascade deferrable initially immediate,
  foreign key (pakke_id, pakke_versjon) references zyl_metadata.app__pakke_versjonar
    on delete cascade deferrable initially immediate
);

-- Every stored version the session may read.
create or replace view zyl_metadata.app__app_versjon_alle as
select app_id, versjon, binkode
  from zyl_metadata.app__app_versjonar
 where "ktrl#les_rolle" is null
    or upper("ktrl#les_rolle") in (select role from zyl_metadata.session_roles);

create or replace view zyl_metadata.app__pakke_versjon_alle as
select pakke_id, versjon, bpl
  from zyl_metadata.app__pakke_versjonar
 where "ktrl#les_rolle" is null
    or upper("ktrl#les_rolle") in (select role from zyl_metadata.session_roles);

-- The current version of a module is the newest one the session may read.
create or replace view zyl_metadata.app__app_versjon as
select distinct on (a.app_id) a.app_id, a.app_namn, v.versjon, v.bytes, a.katalog
  from zyl_metadata.app__applikasjon a
  join zyl_metadata.app__app_versjonar v on v.app_id = a.app_id
 where v."ktrl#les_rolle" is null
    or upper(v."ktrl#les_rolle") in (select role from zyl_metadata.session_roles)
 order by a.app_id, v.versjon desc;

create or replace view zyl_metadata.app__pakke_versjon as
select distinct on (p.pakke_id) p.pakke_id, p.pakke_namn, v.versjon, v.bytes, p.katalog
  from zyl_metadata.app__pakke p
  join zyl_metadata.app__pakke_versjonar v on v.pakke_id = p.pakke_id
 where v."ktrl#les_rolle" is null
    or upper(v."ktrl#les_rolle") in (select role from zyl_metadata.session_roles)
 order by p.pakke_id, v.versjon desc;

grant select on zyl_metadata.app__applikasjon, zyl_metadata.app__app_versjonar, zyl_metadata.app__pakke,
  zyl_metadata.app__pakke_versjonar, zyl_metadata.app__pakke_versjonar_kopling,
  zyl_metadata.app__app_pakke_ver_kpl, zyl_metadata.app__app_versjon, zyl_metadata.app__pakke_versjon,
  zyl_metadata.app__app_versjon_alle, zyl_metadata.app__pakke_versjon_alle to zyl_brukar;
-- Registering versions is the maintainers' work.
grant insert, update, delete on zyl_metadata.app__applikasjon, zyl_metadata.app__app_versjonar,
  zyl_metadata.app__pakke, zyl_metadata.app__pakke_versjonar, zyl_metadata.app__pakke_versjonar_kopling,
  zyl_metadata.app__app_pakke_ver_kpl to zyl_forvaltar;
