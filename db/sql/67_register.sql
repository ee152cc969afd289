-- pk_register: small named settings kept per logon user (window layout and the like), so
-- they follow the user from computer to computer. Users have no rights on the table; the
-- routines run as its owner and act for session_user only. Nothing here commits.
-- The access layer sends an empty text as NULL, so a NULL value is stored as ''.

create schema if not exists pk_register;
grant usage on schema pk_register to zyl_brukar;

create table if not exists pk_register.egenskap (
  usr varchar(128) not null check (usr = lower(usr)),
  nokkel text not null,
  verdi text not null,
  primary key (usr, nokkel)
);

create or replace function pk_register.egenskapexist(p_nokkel text) returns boolean
language sql stable security definer set search_path = pg_catalog, pg_temp as $$
  select exists (select 1 from pk_register.egenskap e
                  where e.usr = pg_catalog.lower(session_user::text) and e.nokkel = p_nokkel)
$$;

create or replace function pk_register.readasstring(p_nokkel text) returns text
language sql stable security definer set search_path = pg_catalog, pg_temp as $$
  select e.verdi from pk_register.egenskap e
   where e.usr = pg_catalog.lower(session_user::text) and e.nokkel = p_nokkel
$$;

create or replace function pk_register.readasinteger(p_nokkel text) returns integer
language sql stable security definer set search_path = pg_catalog, pg_temp as $$
  select pk_register.readasstring(p_nokkel)::integer
$$;

create or replace function pk_register.readasboolean(p_nokkel text) returns boolean
language sql stable security definer set search_path = pg_catalog, pg_temp as $$
  select pk_register.readasstring(p_nokkel)::boolean
$$;

create or replace function pk_register.writeasstring(p_nokkel text, p_verdi text) returns void
language sql security definer set search_path = pg_catalog, pg_temp as $$
  insert into pk_register.egenskap (usr, nokkel, verdi)
  values (pg_catalog.lower(session_user::text), p_nokkel, coalesce(p_verdi, ''))
  on conflict (usr, nokkel) do update set verdi = excluded.verdi
$$;

create or replace function pk_register.writeasinteger(p_nokkel text, p_verdi integer) returns void
language sql security definer set search_path = pg_catalog, pg_temp as $$
  select pk_register.writeasstring(p_nokkel, p_verdi::text)
$$;

create or replace function pk_register.writeasboolean(p_nokkel text, p_verdi boolean) returns void
language sql security definer set search_path = pg_catalog, pg_temp as $$
  select pk_register.writeasstring(p_nokkel, p_verdi::text)
$$;

create or replace function pk_register.deletefromregister(p_nokkel text) returns void
language sql security definer set search_path = pg_catalog, pg_temp as $$
  delete from pk_register.egenskap e
   where e.usr = pg_catalog.lower(session_user::text) and e.nokkel = p_nokkel
$$;

revoke all on all functions in schema pk_register from public;
grant execute on all functions in schema pk_register to zyl_brukar;
