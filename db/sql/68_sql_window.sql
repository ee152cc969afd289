-- Who may send more than queries from the SQL window. The window checks it as a program
-- rule; what a user can really do is what the database grants him.

create table if not exists zyl_metadata.sql_vindu_tilgang (
  usr text primary key,
  kan_oppdatere integer not null default 0 check (kan_oppdatere in (0, 1))
);

create or replace view zyl_metadata.v_sql_vindu_tilgang as
  select upper(usr) usr, kan_oppdatere from zyl_metadata.sql_vindu_tilgang;

grant usage on schema zyl_metadata to public;
grant select on zyl_metadata.v_sql_vindu_tilgang to public;
