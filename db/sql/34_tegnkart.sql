-- The character map's named entities: texts hold characters as "&" + name + ";", and
-- this table turns such references into their values.

create table if not exists zyl_metadata.zyl_tegnkart_entitet (
  entitet varchar(100) primary key,
  verdi varchar(100),
  rowid bigint generated always as identity unique
);

create or replace view zyl_metadata.v_zyl_tegnkart_entitet as
select entitet, verdi, rowid from zyl_metadata.zyl_tegnkart_entitet;

grant select on zyl_metadata.v_zyl_tegnkart_entitet to zyl_brukar;
select zyl_setup.grant_to_logins('insert, update, delete on zyl_metadata.zyl_tegnkart_entitet', 'zyltest');
