-- The slip archive's core: slips that dictionary articles cite as attestations.

create table if not exists zyl_leks_setlark.setel (
  setel_id integer primary key,
  status varchar(6) not null default 'ny',
  aar varchar(4),
  kontekst varchar(4000),
  rowid bigint generated always as identity unique
);

-- Its view and parts: 96_setlar_setel.sql.
grant select on zyl_leks_setlark.setel to zylr_brimlex;
select zyl_setup.grant_to_logins('insert, update, delete on zyl_leks_setlark.setel', 'zyltest');
