-- The slip archive's core: slips that dictionary articles cite as attestations.

create table if not exists zyl_leks_setlark.setel (
  setel_id integer primary key,
  status varchar(6) not null default 'ny',
  aar varchar(4),
  kontekst varchar(4000),
  rowid bigint generated always as identity unique
);

create or replace view zyl_leks_setlark.v_setel as
select setel_id, status, aar, kontekst, rowid from zyl_leks_setlark.setel;

grant select on zyl_leks_setlark.setel, zyl_leks_setlark.v_setel to zylr_brimlex;
select zyl_setup.grant_to_logins('insert, update, delete on zyl_leks_setlark.setel', 'zyltest');
