-- The operations the metadata offers on its tables; program modules carry them out.
-- The five flags are texts ('1'/'0' and the other Boolean texts): the client refuses
-- any other value, NULL too, when it loads them, so they carry no CHECK constraints.
-- operasjon_id only orders the rows, so that the first of two operations with the same
-- names is the same one on every load.

create table if not exists zyl_metadata.skjema__operasjon (
  operasjon_id integer primary key,
  tabell_id integer not null
    references zyl_metadata.skjema__tabell deferrable initially immediate,
  navn varchar(100) not null,
  tittel varchar(200),
  rad_mot_rad varchar(10),
  rad_mot_tabell varchar(10),
  operasjon_paa_rad varchar(10),
  alle_rader_i_resultatsett varchar(10),
  er_drastisk varchar(10),
  kilde_tabell_id integer
    references zyl_metadata.skjema__tabell deferrable initially immediate
);

grant select on zyl_metadata.skjema__operasjon to zyl_brukar;
grant select, insert, update, delete on zyl_metadata.skjema__operasjon to zyl_forvaltar;
