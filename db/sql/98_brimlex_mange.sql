-- What the bulk creation of articles asks of the meta-dictionary's selection filter:
-- whether a meta article already has a dictionary article, and why it was sent back.

create schema if not exists utvalsfilter_brimlex;

create table if not exists utvalsfilter_brimlex.returnert (
  artikkel bigint primary key references zyl_leks_metaordbok.artikkel on delete cascade,
  aarsak varchar(4000) not null
);

create or replace function utvalsfilter_brimlex.status(p_artikkel bigint) returns text
language sql stable security definer
set search_path = pg_catalog, pg_temp as $$
  select case when exists (select 1 from zyl_leks_brimlex.v_artikkel_metaordboka am
                            where am.mo_artikkel_id = p_artikkel)
              then 'Har ordbokartikkel' else 'Utan ordbokartikkel' end
$$;

create or replace function utvalsfilter_brimlex.returaarsak(p_artikkel bigint) returns text
language sql stable security definer
set search_path = pg_catalog, pg_temp as $$
  select coalesce((select r.aarsak from utvalsfilter_brimlex.returnert r where r.artikkel = p_artikkel), '')
$$;

revoke execute on all functions in schema utvalsfilter_brimlex from public;
grant usage on schema utvalsfilter_brimlex to zylr_brimlex;
grant execute on function utvalsfilter_brimlex.status(bigint),
  utvalsfilter_brimlex.returaarsak(bigint) to zylr_brimlex;
-- Tests hold the table back with a lock to stop a search midway.
select zyl_setup.grant_to_logins('update on utvalsfilter_brimlex.returnert', 'zyltest');
