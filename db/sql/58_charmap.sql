-- The character map: characters with their encoded form (entity references), groups of
-- them in an order of their own, and the named entities that decode references.

create table if not exists zyl_metadata.tegnkart__teikn (
  tegnnamn varchar(100) primary key,
  tegnkombinasjon_ascii varchar(200) not null,
  forklaring varchar(400),
  demo_font varchar(100)
);

create table if not exists zyl_metadata.tegnkart__gruppe (
  gruppenamn varchar(100) primary key
);

create table if not exists zyl_metadata.tegnkart__gruppe_teikn (
  gruppenamn varchar(100) not null references zyl_metadata.tegnkart__gruppe on delete cascade,
  tegnnamn varchar(100) not null references zyl_metadata.tegnkart__teikn on delete cascade,
  forklaring varchar(400),
  rekkefolge integer not null,
  primary key (gruppenamn, tegnnamn)
);

create table if not exists zyl_metadata.tegnkart__entitet (
  entitet varchar(100) primary key,
  verdi varchar(200)
);

create or replace view zyl_metadata.v_zyl_tegnkart_grupper as
  select gruppenamn from zyl_metadata.tegnkart__gruppe;

create or replace view zyl_metadata.v_zyl_tegnkart_ascii as
  select tegnnamn, tegnkombinasjon_ascii, forklaring, demo_font from zyl_metadata.tegnkart__teikn;

create or replace view zyl_metadata.v_zyl_tegnkart_gruppe as
  select gruppenamn, tegnnamn, forklaring, rekkefolge from zyl_metadata.tegnkart__gruppe_teikn;

create or replace view zyl_metadata.v_zyl_tegnkart_entitet as
  select entitet, verdi from zyl_metadata.tegnkart__entitet;

grant select on zyl_metadata.v_zyl_tegnkart_grupper, zyl_metadata.v_zyl_tegnkart_ascii,
                zyl_metadata.v_zyl_tegnkart_gruppe, zyl_metadata.v_zyl_tegnkart_entitet to zyl_brukar;
grant select, insert, update, delete on zyl_metadata.tegnkart__teikn, zyl_metadata.tegnkart__gruppe,
                                        zyl_metadata.tegnkart__gruppe_teikn, zyl_metadata.tegnkart__entitet
  to zyl_forvaltar;
