-- Scheduled reports: a report names a procedure and an HTML search form; its runs keep the
-- form's values, a start time and a repeat schedule, a log and the documents the procedure
-- wrote. A report and its parts are seen by its owner and by those its access list names;
-- the owner alone changes the report and its access list, a run's owner or the report's
-- owner the run. The installation's own writes (zyl_owner) are exempt.

create schema if not exists zylrpt;
create schema if not exists zylrpt_public;
create schema if not exists zylrpt_dato;
-- The report procedures: run only through zylrpt_public.kjor_rapport.
create schema if not exists zylrpt_rapportar;

create sequence if not exists zylrpt.seq_rapport_id;
create sequence if not exists zylrpt.seq_rapport_gen_id;

create table if not exists zylrpt.tilgangstype (
  tilgang varchar(40) primary key
);
insert into zylrpt.tilgangstype values ('Brukar'), ('Rolle') on conflict do nothing;

create table if not exists zylrpt.skjemaformat (
  skjemaformat varchar(40) primary key
);
insert into zylrpt.skjemaformat values ('html'), ('ingen') on conflict do nothing;

create table if not exists zylrpt.rapport (
  rapport_id bigint primary key default nextval('zylrpt.seq_rapport_id'),
  tittel varchar(200) not null,
  eigar varchar(40) not null default upper(session_user) check (eigar = upper(eigar)),
  prosedyre varchar(200) not null,
  sokjeskjema text,
  skjemaformat varchar(40) references zylrpt.skjemaformat,
  kommentar varchar(4000),
  epostmelding numeric(1) not null default 0,
  rowid bigint generated always as identity unique
);

create table if not exists zylrpt.rapport_tilgang (
  rapport_id bigint not null references zylrpt.rapport on delete cascade,
  namn varchar(40) not null,
  tilgang varchar(40) not null references zylrpt.tilgangstype,
  epostmelding numeric(1) not null default 0,
  rowid bigint generated always as identity unique,
  primary key (rapport_id, tilgang, namn)
);

create table if not exists zylrpt.rapport_generert (
  rapport_gen_id bigint primary key default nextval('zylrpt.seq_rapport_gen_id'),
  rapport_id bigint not null references zylrpt.rapport on delete cascade,
  registert timestamp(0) default localtimestamp(0),
  eigar varchar(40) default upper(session_user),
  tittel varchar(200),
  genereringsdata text,
  autostart timestamp(0),
  neste_autostart varchar(200),
  neste_autostart_aktiv numeric(1) not null default 0,
  generering_start timestamp(0),
  generering_slutt timestamp(0),
  logg text,
  epostmelding numeric(1) not null default 0,
  rowid bigint generated always as identity unique
);
create index if not exists rapport_generert_rapport on zylrpt.rapport_generert (rapport_id);

create table if not exists zylrpt.rapport_generert_tilgang (
  rapport_gen_id bigint not null references zylrpt.rapport_generert on delete cascade,
  namn varchar(40) not null,
  tilgang varchar(40) not null references zylrpt.tilgangstype,
  epostmelding numeric(1) not null default 0,
  rowid bigint generated always as identity unique,
  primary key (rapport_gen_id, tilgang, namn)
);

create table if not exists zylrpt.dokument (
  rapport_gen_id bigint not null references zylrpt.rapport_generert on delete cascade,
  lopenummer integer not null,
  dokument bytea,
  mimetype varchar(100) not null,
  rowid bigint generated always as identity unique,
  primary key (rapport_gen_id, lopenummer)
);

-- Whether an access row names the session's user: "Brukar" by name in any letter case,
-- "Rolle" by membership; a role that does not exist grants nothing.
create or replace function zylrpt.tilgang_gjeld(p_tilgang text, p_namn text) returns boolean
language sql stable set search_path = pg_catalog, pg_temp as $$
  select case p_tilgang
           when 'Brukar' then upper(p_namn) = upper(session_user::text)
           when 'Rolle' then exists (select 1 from pg_catalog.pg_roles r
                                      where lower(r.rolname) = lower(p_namn)
                                        and pg_catalog.pg_has_role(session_user, r.oid, 'MEMBER'))
           else false
         end
$$;

-- The reports the session's user sees. The views below filter through it with "in", so
-- they stay automatically updatable.
create or replace view zylrpt.synlege_rapportar as
select r.rapport_id from zylrpt.rapport r
 where r.eigar = upper(session_user::text)
    or exists (select 1 from zylrpt.rapport_tilgang t
                where t.rapport_id = r.rapport_id and zylrpt.tilgang_gjeld(t.tilgang, t.namn));

create or replace view zylrpt.v_zylrpt_rapport as
select rapport_id, tittel, eigar, prosedyre, sokjeskjema, skjemaformat, kommentar, epostmelding, rowid
  from zylrpt.rapport
 where rapport_id in (select rapport_id from zylrpt.synlege_rapportar);
alter view zylrpt.v_zylrpt_rapport alter column rapport_id set default nextval('zylrpt.seq_rapport_id');
alter view zylrpt.v_zylrpt_rapport alter column eigar set default upper(session_user);

create or replace view zylrpt.v_zylrpt_tilgang as
select rapport_id, namn, tilgang, epostmelding, rowid
  from zylrpt.rapport_tilgang
 where rapport_id in (select rapport_id from zylrpt.synlege_rapportar);

create or replace view zylrpt.v_zylrpt_generert as
select rapport_gen_id, rapport_id, registert, eigar, tittel, genereringsdata, autostart, neste_autostart,
       neste_autostart_aktiv, generering_start, generering_slutt, logg, epostmelding, rowid
  from zylrpt.rapport_generert
 where rapport_id in (select rapport_id from zylrpt.synlege_rapportar);
alter view zylrpt.v_zylrpt_generert alter column rapport_gen_id set default nextval('zylrpt.seq_rapport_gen_id');
alter view zylrpt.v_zylrpt_generert alter column registert set default localtimestamp(0);
alter view zylrpt.v_zylrpt_generert alter column eigar set default upper(session_user);
alter view zylrpt.v_zylrpt_generert alter column neste_autostart_aktiv set default 0;
alter view zylrpt.v_zylrpt_generert alter column epostmelding set default 0;

create or replace view zylrpt.v_zylrpt_generert_tilgang as
select rapport_gen_id, tilgang, namn, epostmelding, rowid
  from zylrpt.rapport_generert_tilgang
 where rapport_gen_id in (select g.rapport_gen_id from zylrpt.rapport_generert g
                           where g.rapport_id in (select rapport_id from zylrpt.synlege_rapportar));

create or replace view zylrpt.v_zylrpt_tilgangstype as select tilgang from zylrpt.tilgangstype;
create or replace view zylrpt.v_zylrpt_skjemaformat as select skjemaformat from zylrpt.skjemaformat;

create or replace view zylrpt.v_zylrpt_dokument as
select rapport_gen_id, lopenummer, dokument, mimetype, rowid
  from zylrpt.dokument
 where rapport_gen_id in (select g.rapport_gen_id from zylrpt.rapport_generert g
                           where g.rapport_id in (select rapport_id from zylrpt.synlege_rapportar));

-- Who may write what. A new report or run belongs to its maker.
create or replace function zylrpt.krev_rapporteigar(p_rapport_id bigint) returns void
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
  if not exists (select 1 from zylrpt.rapport r
                  where r.rapport_id = p_rapport_id and r.eigar = upper(session_user::text)) then
    raise exception 'Berre eigaren av rapport % kan endre han', p_rapport_id using errcode = '42501';
  end if;
end $$;

create or replace function zylrpt.rapport_skriverett() returns trigger
language plpgsql set search_path = pg_catalog, pg_temp as $$
begin
  if current_user = 'zyl_owner' then
    return coalesce(new, old);
  end if;
  if tg_op = 'INSERT' then
    new.eigar := upper(session_user::text);
    return new;
  end if;
  perform zylrpt.krev_rapporteigar(old.rapport_id);
  if tg_op = 'DELETE' then
    return old;
  end if;
  new.eigar := old.eigar;
  return new;
end $$;

create or replace trigger rapport_skriverett
  before insert or update or delete on zylrpt.rapport
  for each row execute function zylrpt.rapport_skriverett();

create or replace function zylrpt.tilgang_skriverett() returns trigger
language plpgsql set search_path = pg_catalog, pg_temp as $$
begin
  -- Going with its report: the cascade deletes it from a trigger.
  if current_user = 'zyl_owner' or (tg_op = 'DELETE' and pg_catalog.pg_trigger_depth() > 1) then
    return coalesce(new, old);
  end if;
  if tg_op <> 'INSERT' then
    perform zylrpt.krev_rapporteigar(old.rapport_id);
  end if;
  if tg_op <> 'DELETE' then
    perform zylrpt.krev_rapporteigar(new.rapport_id);
  end if;
  return coalesce(new, old);
end $$;

create or replace trigger tilgang_skriverett
  before insert or update or delete on zylrpt.rapport_tilgang
  for each row execute function zylrpt.tilgang_skriverett();

-- A run is changed by its owner or by its report's owner; a new one needs a report its
-- maker sees.
create or replace function zylrpt.krev_generering(p_rapport_gen_id bigint) returns void
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
  if not exists (select 1 from zylrpt.rapport_generert g join zylrpt.rapport r on r.rapport_id = g.rapport_id
                  where g.rapport_gen_id = p_rapport_gen_id
                    and upper(session_user::text) in (g.eigar, r.eigar)) then
    raise exception 'Berre eigaren kan endre rapportgenerering %', p_rapport_gen_id using errcode = '42501';
  end if;
end $$;

create or replace function zylrpt.krev_synleg_rapport(p_rapport_id bigint) returns void
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
  if not exists (select 1 from zylrpt.synlege_rapportar s where s.rapport_id = p_rapport_id) then
    raise exception 'Ukjend rapport: %', p_rapport_id using errcode = '42501';
  end if;
end $$;

create or replace function zylrpt.generering_skriverett() returns trigger
language plpgsql set search_path = pg_catalog, pg_temp as $$
begin
  if current_user = 'zyl_owner' or (tg_op = 'DELETE' and pg_catalog.pg_trigger_depth() > 1) then
    return coalesce(new, old);
  end if;
  if tg_op = 'INSERT' then
    perform zylrpt.krev_synleg_rapport(new.rapport_id);
    new.eigar := upper(session_user::text);
    new.registert := localtimestamp(0);
    new.generering_start := null;
    new.generering_slutt := null;
    new.logg := null;
    return new;
  end if;
  perform zylrpt.krev_generering(old.rapport_gen_id);
  if tg_op = 'DELETE' then
    return old;
  end if;
  -- What the server writes stays the server's.
  new.rapport_id := old.rapport_id;
  new.eigar := old.eigar;
  new.registert := old.registert;
  new.generering_start := old.generering_start;
  new.generering_slutt := old.generering_slutt;
  new.logg := old.logg;
  return new;
end $$;

create or replace trigger generering_skriverett
  before insert or update or delete on zylrpt.rapport_generert
  for each row execute function zylrpt.generering_skriverett();

create or replace function zylrpt.generering_tilgang_skriverett() returns trigger
language plpgsql set search_path = pg_catalog, pg_temp as $$
begin
  if current_user = 'zyl_owner' or (tg_op = 'DELETE' and pg_catalog.pg_trigger_depth() > 1) then
    return coalesce(new, old);
  end if;
  if tg_op <> 'INSERT' then
    perform zylrpt.krev_generering(old.rapport_gen_id);
  end if;
  if tg_op <> 'DELETE' then
    perform zylrpt.krev_generering(new.rapport_gen_id);
  end if;
  return coalesce(new, old);
end $$;

create or replace trigger generering_tilgang_skriverett
  before insert or update or delete on zylrpt.rapport_generert_tilgang
  for each row execute function zylrpt.generering_tilgang_skriverett();

-- Schedules ------------------------------------------------------------------------------

-- The schedule text of the six values, as the next-run dialog reads it back.
create or replace function zylrpt_dato.parameter_til_xml(
  p_periode integer, p_sekund integer, p_vekedag integer, p_mnd_inndeling integer, p_mnd_posisjon integer,
  p_maanad integer) returns text
language sql immutable set search_path = pg_catalog, pg_temp as $$
  select '<nestedato><periode>' || coalesce(p_periode::text, '') || '</periode><sekund>'
         || coalesce(p_sekund::text, '') || '</sekund><vekedag>' || coalesce(p_vekedag::text, '')
         || '</vekedag><mnd_inndeling>' || coalesce(p_mnd_inndeling::text, '') || '</mnd_inndeling><mnd_posisjon>'
         || coalesce(p_mnd_posisjon::text, '') || '</mnd_posisjon><maanad>' || coalesce(p_maanad::text, '')
         || '</maanad></nestedato>'
$$;

-- The day of a month a monthly or yearly schedule names: day p_posisjon (past the month's
-- end: its last day) or, by week, the p_posisjon-th p_vekedag (5: the last).
create or replace function zylrpt_dato.dag_i_maanad(
  p_aar integer, p_maanad integer, p_mnd_inndeling integer, p_mnd_posisjon integer, p_vekedag integer)
  returns date
language plpgsql immutable set search_path = pg_catalog, pg_temp as $$
declare
  forste date := pg_catalog.make_date(p_aar, p_maanad, 1);
  siste date := (pg_catalog.make_date(p_aar, p_maanad, 1) + interval '1 month' - interval '1 day')::date;
begin
  if p_mnd_inndeling = 0 then
    return least(forste + (p_mnd_posisjon - 1), siste);
  end if;
  if p_mnd_posisjon = 5 then
    return siste - ((extract(isodow from siste)::integer - p_vekedag + 7) % 7);
  end if;
  return forste + ((p_vekedag - extract(isodow from forste)::integer + 7) % 7) + 7 * (p_mnd_posisjon - 1);
end $$;

-- The first moment strictly after p_fra that fits the schedule: daily at p_sekund seconds
-- after midnight, weekly on p_vekedag (1 Monday), monthly on the day dag_i_maanad names,
-- yearly the same in month p_maanad.
create or replace function zylrpt_dato.neste_dato(
  p_fra timestamp, p_periode integer, p_sekund integer, p_vekedag integer, p_mnd_inndeling integer,
  p_mnd_posisjon integer, p_maanad integer) returns timestamp(0)
language plpgsql immutable set search_path = pg_catalog, pg_temp as $$
declare
  klokka interval := pg_catalog.make_interval(secs => p_sekund);
  dag date := p_fra::date;
  kandidat timestamp;
  i integer;
begin
  if p_fra is null or p_periode is null or p_periode not between 0 and 3
     or p_sekund is null or p_sekund not between 0 and 86399
     or (p_periode >= 1 and (p_vekedag is null or p_vekedag not between 1 and 7))
     or (p_periode >= 2 and (p_mnd_inndeling is null or p_mnd_inndeling not in (0, 1)
                             or p_mnd_posisjon is null
                             or p_mnd_posisjon not between 1 and case p_mnd_inndeling when 0 then 32 else 5 end))
     or (p_periode = 3 and (p_maanad is null or p_maanad not between 1 and 12)) then
    raise exception 'Ugyldig tidsplan: %',
      zylrpt_dato.parameter_til_xml(p_periode, p_sekund, p_vekedag, p_mnd_inndeling, p_mnd_posisjon, p_maanad)
      using errcode = '22023';
  end if;
  if p_periode = 0 then
    kandidat := dag + klokka;
    return case when kandidat > p_fra then kandidat else kandidat + interval '1 day' end;
  end if;
  if p_periode = 1 then
    kandidat := dag + ((p_vekedag - extract(isodow from dag)::integer + 7) % 7) + klokka;
    return case when kandidat > p_fra then kandidat else kandidat + interval '7 days' end;
  end if;
  -- Monthly: this month or one of the next two; yearly: this year or the next.
  for i in 0 .. 2 loop
    if p_periode = 2 then
      dag := (date_trunc('month', p_fra) + pg_catalog.make_interval(months => i))::date;
      kandidat := zylrpt_dato.dag_i_maanad(extract(year from dag)::integer, extract(month from dag)::integer,
                                            p_mnd_inndeling, p_mnd_posisjon, p_vekedag) + klokka;
    else
      kandidat := zylrpt_dato.dag_i_maanad(extract(year from p_fra)::integer + i, p_maanad,
                                            p_mnd_inndeling, p_mnd_posisjon, p_vekedag) + klokka;
    end if;
    if kandidat > p_fra then
      return kandidat;
    end if;
  end loop;
  raise exception 'Ugyldig tidsplan: %',
    zylrpt_dato.parameter_til_xml(p_periode, p_sekund, p_vekedag, p_mnd_inndeling, p_mnd_posisjon, p_maanad);
end $$;

-- The same from a schedule text; one that is no such text raises naming it.
create or replace function zylrpt_dato.neste_dato(p_fra timestamp, p_plan text) returns timestamp(0)
language plpgsql immutable set search_path = pg_catalog, pg_temp as $$
declare
  plan xml;
  verdiar integer[] := '{}';
  namn text;
begin
  begin
    plan := xmlparse(document p_plan);
    foreach namn in array array['periode', 'sekund', 'vekedag', 'mnd_inndeling', 'mnd_posisjon', 'maanad'] loop
      verdiar := verdiar || (pg_catalog.xpath('/nestedato/' || namn || '/text()', plan))[1]::text::integer;
    end loop;
  exception when others then
    raise exception 'Ugyldig tidsplan: %', p_plan using errcode = '22023';
  end;
  if p_plan is null or array_position(verdiar, null) is not null then
    raise exception 'Ugyldig tidsplan: %', p_plan using errcode = '22023';
  end if;
  return zylrpt_dato.neste_dato(p_fra, verdiar[1], verdiar[2], verdiar[3], verdiar[4], verdiar[5], verdiar[6]);
end $$;

-- The public calls ---------------------------------------------------------------------

-- A new report owned by the caller.
create or replace function zylrpt_public.ny_rapport() returns bigint
language sql security definer set search_path = pg_catalog, pg_temp as $$
  insert into zylrpt.rapport (tittel, eigar, prosedyre, skjemaformat)
  values ('Ny rapport', upper(session_user::text), '(ingen)', 'html')
  returning rapport_id
$$;

-- The run, when the caller sees it.
create or replace function zylrpt.synleg_generering(p_rapport_gen_id bigint) returns zylrpt.rapport_generert
language plpgsql stable security definer set search_path = pg_catalog, pg_temp as $$
declare
  g zylrpt.rapport_generert;
begin
  select * into g from zylrpt.rapport_generert x
   where x.rapport_gen_id = p_rapport_gen_id
     and x.rapport_id in (select s.rapport_id from zylrpt.synlege_rapportar s);
  if not found then
    raise exception 'Ukjend rapportgenerering: %', p_rapport_gen_id using errcode = 'P0002';
  end if;
  return g;
end $$;

-- Appended to a run's log by the procedures and by kjor_rapport.
create or replace function zylrpt.skriv_logg(p_rapport_gen_id bigint, p_linje text) returns void
language sql security definer set search_path = pg_catalog, pg_temp as $$
  update zylrpt.rapport_generert
     set logg = coalesce(logg, '') || pg_catalog.to_char(localtimestamp(0), 'YYYY-MM-DD HH24:MI:SS') || ' '
                || p_linje || E'\n'
   where rapport_gen_id = p_rapport_gen_id
$$;

-- A document of a run, numbered after those it has.
create or replace function zylrpt.legg_til_dokument(p_rapport_gen_id bigint, p_dokument bytea, p_mimetype text)
  returns void
language sql security definer set search_path = pg_catalog, pg_temp as $$
  insert into zylrpt.dokument (rapport_gen_id, lopenummer, dokument, mimetype)
  select p_rapport_gen_id, coalesce(max(d.lopenummer), 0) + 1, p_dokument, p_mimetype
    from zylrpt.dokument d where d.rapport_gen_id = p_rapport_gen_id
$$;

-- Runs the report of a run: its earlier documents go, the procedure writes new ones. Only
-- the run's owner or the report's runs it (anyone else who sees it copies it first); the
-- log names who ran it. The stored procedure name is only looked up, never run as text.
create or replace function zylrpt_public.kjor_rapport(p_rapport_gen_id bigint) returns void
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
declare
  g zylrpt.rapport_generert := zylrpt.synleg_generering(p_rapport_gen_id);
  prosedyre text;
  funksjon regprocedure;
begin
  if not exists (select 1 from zylrpt.rapport r
                  where r.rapport_id = g.rapport_id and upper(session_user::text) in (g.eigar, r.eigar)) then
    raise exception 'Berre eigaren kan køyre rapportgenerering %; lag ein kopi og køyr han', p_rapport_gen_id
      using errcode = '42501';
  end if;
  select r.prosedyre into prosedyre from zylrpt.rapport r where r.rapport_id = g.rapport_id;
  begin
    funksjon := pg_catalog.to_regprocedure(prosedyre || '(bigint)');
  exception when others then
    funksjon := null;
  end;
  if funksjon is null or not exists (select 1 from pg_catalog.pg_proc p
                                       where p.oid = funksjon
                                         and p.pronamespace = 'zylrpt_rapportar'::regnamespace
                                         and p.prorettype = 'void'::regtype) then
    raise exception 'Ukjend rapportprosedyre: %', prosedyre using errcode = '42883';
  end if;
  update zylrpt.rapport_generert set generering_start = localtimestamp(0), generering_slutt = null
   where rapport_gen_id = p_rapport_gen_id;
  delete from zylrpt.dokument where rapport_gen_id = p_rapport_gen_id;
  perform zylrpt.skriv_logg(p_rapport_gen_id, 'Start ' || prosedyre || ', køyrd av ' || upper(session_user::text));
  execute pg_catalog.format('select %s($1)', funksjon::regproc::text) using p_rapport_gen_id;
  perform zylrpt.skriv_logg(p_rapport_gen_id, 'Ferdig');
  update zylrpt.rapport_generert set generering_slutt = localtimestamp(0)
   where rapport_gen_id = p_rapport_gen_id;
end $$;

-- A new run of the same report with the run's settings and access rows; no documents,
-- times or log.
create or replace function zylrpt_public.kopier_generering(p_rapport_gen_id bigint) returns bigint
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
declare
  g zylrpt.rapport_generert := zylrpt.synleg_generering(p_rapport_gen_id);
  ny bigint;
begin
  insert into zylrpt.rapport_generert (rapport_id, eigar, tittel, genereringsdata, autostart, neste_autostart,
                                       neste_autostart_aktiv, epostmelding)
  values (g.rapport_id, upper(session_user::text), g.tittel, g.genereringsdata, g.autostart, g.neste_autostart,
          g.neste_autostart_aktiv, g.epostmelding)
  returning rapport_gen_id into ny;
  insert into zylrpt.rapport_generert_tilgang (rapport_gen_id, namn, tilgang, epostmelding)
  select ny, t.namn, t.tilgang, t.epostmelding
    from zylrpt.rapport_generert_tilgang t where t.rapport_gen_id = p_rapport_gen_id;
  return ny;
end $$;

-- The report procedures ------------------------------------------------------------------

-- The strings with no translation into the language the form names (sprak), as a page.
create or replace function zylrpt_rapportar.omsetjingar_som_manglar(p_rapport_gen_id bigint) returns void
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
declare
  sprak text;
  rader text;
begin
  select (pg_catalog.xpath('/data/form[@number="0"]/input[@name="sprak"]/value/text()', g.genereringsdata::xml))[1]::text
    into sprak
    from zylrpt.rapport_generert g where g.rapport_gen_id = p_rapport_gen_id;
  select pg_catalog.string_agg('<tr><td>' || zyl_objectpresentation.html(s.id) || '</td><td>'
                               || zyl_objectpresentation.html(s.category) || '</td></tr>', '' order by s.id)
    into rader
    from zyl_translation.trans_string s
   where not exists (select 1 from zyl_translation.trans_translation t where t.id = s.id and t.lang_code = sprak);
  perform zylrpt.legg_til_dokument(p_rapport_gen_id, pg_catalog.convert_to(
    '<html><body><h1>Omsetjingar som manglar: ' || zyl_objectpresentation.html(coalesce(sprak, '')) || '</h1><table>'
    || coalesce(rader, '') || '</table></body></html>', 'UTF8'), 'text/html');
end $$;

-- Where the installation keeps the report procedures' XSL-FO style sheets (their href in
-- xep.stilark), by name.
create table if not exists zylrpt.stilark (
  namn varchar(100) primary key,
  href varchar(1000) not null
);

-- The values of one name in the first form of a run's generation data, in document order.
create or replace function zylrpt.skjemaverdiar(p_rapport_gen_id bigint, p_namn text) returns text[]
language sql stable security definer set search_path = pg_catalog, pg_temp as $$
  select coalesce(pg_catalog.array_agg((pg_catalog.xpath('/value/text()', v.verdi))[1]::text order by i.nr, v.nr), '{}')
    from zylrpt.rapport_generert g
   cross join lateral unnest(pg_catalog.xpath('/data/form[@number="0"]/input', g.genereringsdata::xml))
         with ordinality i(felt, nr)
   cross join lateral unnest(pg_catalog.xpath('/input/value', i.felt)) with ordinality v(verdi, nr)
   where g.rapport_gen_id = p_rapport_gen_id
     and (pg_catalog.xpath('/input/@name', i.felt))[1]::text = p_namn
$$;

-- The tagger lemmas counted by their paradigms' word class. Form values: ordklasse (none:
-- all), grunnform (a prefix), skjulte ("J": hidden lemmas too), format ("tekst": a text,
-- its XML and a page; "pdf": a PDF).
create or replace function zylrpt_rapportar.lemma_per_ordklasse(p_rapport_gen_id bigint) returns void
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
declare
  klassar text[];
  prefiks text;
  skjulte boolean;
  format text;
  xml_tekst text;
  html text;
  linjer text;
  href text;
begin
  klassar := zylrpt.skjemaverdiar(p_rapport_gen_id, 'ordklasse');
  prefiks := coalesce((zylrpt.skjemaverdiar(p_rapport_gen_id, 'grunnform'))[1], '');
  skjulte := coalesce((zylrpt.skjemaverdiar(p_rapport_gen_id, 'skjulte'))[1], '') = 'J';
  format := coalesce((zylrpt.skjemaverdiar(p_rapport_gen_id, 'format'))[1], 'tekst');
  with tal as (
    select p.ordklasse, count(distinct l.lemma_id) as tal
      from zyl_leks_tagger.lemma l
      join zyl_leks_tagger.lemma_paradigme lp on lp.lemma_id = l.lemma_id
      join zyl_leks_tagger.paradigme p on p.paradigme_id = lp.paradigme_id
     where (cardinality(klassar) = 0 or p.ordklasse = any (klassar))
       and starts_with(l.grunnform, prefiks)
       and (skjulte or coalesce(l.skjult, 'N') <> 'Y')
     group by p.ordklasse)
  select xmlelement(name ordklassar,
                    xmlagg(xmlelement(name ordklasse, xmlelement(name namn, t.ordklasse), xmlelement(name tal, t.tal))
                           order by t.ordklasse))::text,
         string_agg(t.ordklasse || ': ' || t.tal, E'\n' order by t.ordklasse)
    into xml_tekst, linjer
    from tal t;
  xml_tekst := coalesce(xml_tekst, '<ordklassar/>');
  if format = 'pdf' then
    select s.href into href from zylrpt.stilark s where s.namn = 'rapport-ordklassar';
    perform zylrpt.legg_til_dokument(p_rapport_gen_id, xep.xml2pdf(xml_tekst, href, 'Brimlex', null), 'application/pdf');
  else
    call zyl_rapport.apply_stylesheet(xml_tekst, 'zylrpt:lemma-per-ordklasse.xsl', html);
    perform zylrpt.legg_til_dokument(p_rapport_gen_id, convert_to(coalesce(linjer, '') || E'\n', 'UTF8'), 'text/plain');
    perform zylrpt.legg_til_dokument(p_rapport_gen_id, convert_to(xml_tekst, 'UTF8'), 'application/xml');
    perform zylrpt.legg_til_dokument(p_rapport_gen_id, convert_to(html, 'UTF8'), 'text/html');
  end if;
  perform zylrpt.skriv_logg(p_rapport_gen_id, 'Ordklassar: ' || coalesce(linjer, '(ingen)'));
end $$;

revoke all on all functions in schema zylrpt_rapportar from public;
revoke all on function zylrpt.skriv_logg(bigint, text), zylrpt.legg_til_dokument(bigint, bytea, text),
  zylrpt.skjemaverdiar(bigint, text) from public;

grant usage on schema zylrpt, zylrpt_public, zylrpt_dato to zyl_brukar;
grant select on zylrpt.v_zylrpt_rapport, zylrpt.v_zylrpt_tilgang, zylrpt.v_zylrpt_generert,
  zylrpt.v_zylrpt_generert_tilgang, zylrpt.v_zylrpt_tilgangstype, zylrpt.v_zylrpt_skjemaformat,
  zylrpt.v_zylrpt_dokument to zyl_brukar;
grant insert, update, delete on zylrpt.v_zylrpt_rapport, zylrpt.v_zylrpt_tilgang, zylrpt.v_zylrpt_generert,
  zylrpt.v_zylrpt_generert_tilgang to zyl_brukar;
grant usage on sequence zylrpt.seq_rapport_id, zylrpt.seq_rapport_gen_id to zyl_brukar;
