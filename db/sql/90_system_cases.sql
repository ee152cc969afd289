-- The register of system cases: faults, wishes and their handling, one row per case,
-- shown by the system-case viewer (application -1). Every user reports cases: he makes a
-- case and writes its description and his own comment on it; the system cases' editors
-- (zylr_system) handle them: they change every case, its status, solution and handling,
-- and delete cases.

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

-- Who reported the case, set by the server.
alter table zyl_system.systemsak add column if not exists innmeldt_av varchar(30);

-- A user without the editors' role writes only cases he reported himself, and none of
-- the handling's columns. The installation's files are exempt.
create or replace function zyl_system.systemsak_rett() returns trigger
language plpgsql set search_path = pg_catalog, pg_temp as $$
declare
  handsaming constant text[] := array['status', 'statusdato', 'losning', 'losningsdato', 'ansvarlig',
                                      'kommentar_faglig', 'kommentar_faglig_dato', 'kommentar_utvikler',
                                      'kommentar_utvikler_dato'];
  ny jsonb;
  gammal jsonb;
begin
  if current_user = 'zyl_owner' then
    return new;
  end if;
  if tg_op = 'INSERT' then
    new.innmeldt_av := upper(session_user);
  else
    new.innmeldt_av := old.innmeldt_av;
  end if;
  if pg_has_role(current_user, 'zylr_system', 'MEMBER') then
    return new;
  end if;
  if tg_op = 'UPDATE' and upper(coalesce(old.innmeldt_av, '')) <> upper(session_user) then
    raise exception 'Systemsak % er meld inn av ein annan: berre redaktørane av systemsakene endrar han', old.saksnr
      using errcode = '42501';
  end if;
  ny := to_jsonb(new);
  gammal := case when tg_op = 'UPDATE' then to_jsonb(old) else '{}'::jsonb end;
  if exists (select 1 from unnest(handsaming) k
              where (ny -> k) is distinct from coalesce(gammal -> k, 'null'::jsonb)) then
    raise exception 'Status, løysing, ansvarleg og kommentarane frå fagfolk og utviklarar set berre redaktørane av systemsakene'
      using errcode = '42501';
  end if;
  return new;
end $$;

create or replace trigger systemsak_rett
  before insert or update on zyl_system.systemsak
  for each row execute function zyl_system.systemsak_rett();

grant usage on schema zyl_system to zyl_brukar, zylr_system;
grant select, insert, update on zyl_system.systemsak to zyl_brukar;
-- Deleting is the editors' alone; an earlier set-up let every user.
revoke delete on zyl_system.systemsak from zyl_brukar;
grant delete on zyl_system.systemsak to zylr_system;
