-- The register of system cases: faults, wishes and their handling, one row per case,
-- shown by the system-case viewer (application -1).

create schema if not exists zyl_system;

create table if not exists zyl_system.systemsak (
  saksnr integer primary key,
  objekter varchar(2000),
  beskrivelse varchar(4000),
  forslag varchar(4000),
  losning varchar(4000),
  prioritering integer,
  status varchar(30),
  innmeldtdato timestamp(0),
  losningsdato timestamp(0),
  statusdato timestamp(0),
  kategori varchar(30),
  ansvarlig varchar(100),
  variant_av numeric,
  kommentar_bruker varchar(4000),
  kommentar_bruker_dato timestamp(0),
  kommentar_faglig varchar(4000),
  kommentar_faglig_dato timestamp(0),
  kommentar_utvikler varchar(4000),
  kommentar_utvikler_dato timestamp(0),
  rowid bigint generated always as identity unique
);

grant usage on schema zyl_system to zyl_brukar;
grant select, insert, update, delete on zyl_system.systemsak to zyl_brukar;
