-- Stored field layouts of the result grids.

create table if not exists zyl_metadata.skjema__felt_oppsett (
  felt_oppsett_id integer primary key,
  navn varchar(200),
  tabell_id integer,
  felt_oppsett_innhold text,
  vis_alle varchar(1),
  sortering varchar(4000)
);
create sequence if not exists zyl_metadata.skjema__felt_oppsett_seq start with 1000;

grant select, insert, update, delete on zyl_metadata.skjema__felt_oppsett to zyl_brukar;
grant usage, select on sequence zyl_metadata.skjema__felt_oppsett_seq to zyl_brukar;
