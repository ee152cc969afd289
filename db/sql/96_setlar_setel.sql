-- The slip archive as its viewer edits it: the slip with its collector, informant,
-- comment and lock, and its parts (words with grammar and word types, literature,
-- places, facsimiles, cross references, editors' comments, flags) and change log. Every
-- part goes with its slip. Users read and write through the views, each over one table;
-- a computed column is an expression over one other table and is not written. Only the
-- parts the viewer edits are writable, and only as far as the viewer writes them.

create sequence if not exists zyl_leks_setlark.seq_setel_id start with 10000;
create sequence if not exists zyl_leks_setlark.seq_ord_id start with 10000;

alter table zyl_leks_setlark.setel
  add column if not exists registrant_id integer references zyl_leks_setlark.registrant,
  add column if not exists informant varchar(4000),
  add column if not exists kommentar varchar(4000),
  add column if not exists "logg#laast" varchar(1),
  add column if not exists "logg#bruker" varchar(30),
  add column if not exists "logg#dato" timestamp(0);

create or replace trigger setel_logg_laas
  before insert or update or delete on zyl_leks_setlark.setel
  for each row execute function zyl_metadata.logg_laas();

create table if not exists zyl_leks_setlark.ord (
  ord_id integer primary key,
  setel_id integer not null references zyl_leks_setlark.setel on delete cascade,
  ordform varchar(200) not null,
  lydskrift varchar(200),
  definisjon varchar(4000),
  etymologi varchar(4000),
  rowid bigint generated always as identity unique
);
create index if not exists ord_setel on zyl_leks_setlark.ord (setel_id);

-- vis 'J': offered by the grammar search unless the user asks for all codes.
create table if not exists zyl_leks_setlark.grammatikk (
  gram_id integer primary key,
  grammatikk varchar(200) not null unique,
  vis varchar(1) not null default 'J' check (vis in ('J', 'N')),
  rowid bigint generated always as identity unique
);

create table if not exists zyl_leks_setlark.ord_grammatikk (
  ord_id integer not null references zyl_leks_setlark.ord on delete cascade,
  gram_id integer not null references zyl_leks_setlark.grammatikk,
  rowid bigint generated always as identity unique,
  primary key (ord_id, gram_id)
);

create table if not exists zyl_leks_setlark.ordtype (
  ordtype varchar(50) primary key
);

create table if not exists zyl_leks_setlark.ord_ordtype (
  ord_id integer not null references zyl_leks_setlark.ord on delete cascade,
  ordtype varchar(50) not null references zyl_leks_setlark.ordtype,
  rowid bigint generated always as identity unique,
  primary key (ord_id, ordtype)
);

create table if not exists zyl_leks_setlark.setel_bibliografi (
  setel_id integer not null references zyl_leks_setlark.setel on delete cascade,
  bibl_id bigint not null references zyl_leks_setlark.bibliografi,
  bibl_posisjon varchar(50),
  kommentar varchar(4000),
  kontekst varchar(4000),
  rowid bigint generated always as identity unique,
  primary key (setel_id, bibl_id)
);

create table if not exists zyl_leks_setlark.stadnamn (
  stad_id integer primary key,
  stadnamn varchar(200) not null,
  stadnamnkode varchar(20),
  stadtype varchar(50),
  fylke varchar(100),
  rowid bigint generated always as identity unique
);

create table if not exists zyl_leks_setlark.setel_stad (
  setel_id integer not null references zyl_leks_setlark.setel on delete cascade,
  stad_id integer not null references zyl_leks_setlark.stadnamn,
  rowid bigint generated always as identity unique,
  primary key (setel_id, stad_id)
);
create index if not exists setel_stad_stad on zyl_leks_setlark.setel_stad (stad_id);

create table if not exists zyl_leks_setlark.faksimile (
  faksimile_id integer primary key,
  faksimile bytea,
  rowid bigint generated always as identity unique
);

create table if not exists zyl_leks_setlark.setel_faksimile (
  setel_id integer not null references zyl_leks_setlark.setel on delete cascade,
  faksimile_id integer not null references zyl_leks_setlark.faksimile,
  rowid bigint generated always as identity unique,
  primary key (setel_id, faksimile_id)
);

create table if not exists zyl_leks_setlark.tilvising (
  setel_id integer not null references zyl_leks_setlark.setel on delete cascade,
  ordform varchar(200) not null,
  rowid bigint generated always as identity primary key
);
create index if not exists tilvising_setel on zyl_leks_setlark.tilvising (setel_id);

-- lesetilgang 'Y': every user reads the comment; 'N': only its owner.
create table if not exists zyl_leks_setlark.kommentar (
  setel_id integer not null references zyl_leks_setlark.setel on delete cascade,
  eigar varchar(30) not null,
  lesetilgang varchar(1) not null default 'N' check (lesetilgang in ('N', 'Y')),
  signatur varchar(30),
  tidspunkt timestamp(0),
  kommentar varchar(4000),
  rowid bigint generated always as identity primary key
);
create index if not exists kommentar_setel on zyl_leks_setlark.kommentar (setel_id);

create table if not exists zyl_leks_setlark.flagg (
  flagg varchar(50) primary key,
  flaggforklaring varchar(400)
);

create table if not exists zyl_leks_setlark.setel_flagg (
  setel_id integer not null references zyl_leks_setlark.setel on delete cascade,
  flagg varchar(50) not null references zyl_leks_setlark.flagg,
  rowid bigint generated always as identity unique,
  primary key (setel_id, flagg)
);

create table if not exists zyl_leks_setlark.logg_setel (
  setel_id integer not null references zyl_leks_setlark.setel on delete cascade,
  "logg#status" varchar(6),
  "logg#bruker" varchar(30),
  "logg#dato" timestamp(0),
  "logg#tekst" varchar(4000),
  rowid bigint generated always as identity primary key
);
create index if not exists logg_setel_setel on zyl_leks_setlark.logg_setel (setel_id);

-- A slip another user holds keeps its words with their grammar and word types, its
-- literature, places, facsimiles, cross references and flags. Comments are each user's
-- own and the log is the server's: neither is a part the holder reserves.
do $$
declare
  t record;
begin
  for t in select * from (values ('ord', null), ('setel_bibliografi', null), ('setel_stad', null),
                                 ('setel_faksimile', null), ('tilvising', null), ('setel_flagg', null),
                                 ('ord_grammatikk', 'ord_id'), ('ord_ordtype', 'ord_id')) v (tabell, via)
  loop
    execute format('create or replace trigger %I after insert or update or delete on zyl_leks_setlark.%I'
                   ' for each row when (current_user <> ''zyl_owner'')'
                   ' execute function zyl_metadata.logg_laas_del(''zyl_leks_setlark.setel'', ''setel_id''%s)',
                   t.tabell || '_laas', t.tabell,
                   case when t.via is not null then format(', %L, %L', 'zyl_leks_setlark.ord', t.via) else '' end);
  end loop;
end $$;

-- A comment belongs to the user who wrote it: the server names the owner and the time;
-- only the owner changes, hides or deletes it. The installation's files are exempt.
create or replace function zyl_leks_setlark.kommentar_eigar() returns trigger
language plpgsql set search_path = pg_catalog, pg_temp as $$
begin
  if current_user = 'zyl_owner' then
    return coalesce(new, old);
  end if;
  -- A comment going with its slip: the foreign key's cascade deletes it from a trigger.
  if tg_op = 'DELETE' and pg_catalog.pg_trigger_depth() > 1 then
    return old;
  end if;
  if tg_op = 'INSERT' then
    new.eigar := upper(session_user);
    new.tidspunkt := coalesce(new.tidspunkt, localtimestamp(0));
    return new;
  end if;
  if upper(old.eigar) <> upper(session_user) then
    raise exception 'Kommentaren høyrer til %', old.eigar using errcode = '42501';
  end if;
  if tg_op = 'DELETE' then
    return old;
  end if;
  new.eigar := old.eigar;
  return new;
end $$;

create or replace trigger kommentar_eigar
  before insert or update or delete on zyl_leks_setlark.kommentar
  for each row execute function zyl_leks_setlark.kommentar_eigar();

-- One log row per update of a slip by a user: the new status, who, when and which columns
-- changed. The installation's own writes are no user's change.
create or replace function zyl_leks_setlark.setel_logg() returns trigger
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
declare
  endra text;
begin
  select pg_catalog.string_agg(a.attname, ', ' order by a.attnum) into endra
    from pg_catalog.pg_attribute a
   where a.attrelid = tg_relid and a.attnum > 0 and not a.attisdropped
     and a.attname not like 'logg#%' and a.attname <> 'rowid'
     and pg_catalog.to_jsonb(new) -> a.attname::text is distinct from pg_catalog.to_jsonb(old) -> a.attname::text;
  insert into zyl_leks_setlark.logg_setel (setel_id, "logg#status", "logg#bruker", "logg#dato", "logg#tekst")
  values (new.setel_id, new.status, pg_catalog.upper(session_user::text), localtimestamp(0),
          coalesce(endra, case when new."logg#laast" is distinct from old."logg#laast"
                               then 'logg#laast' else '' end));
  return null;
end $$;

create or replace trigger setel_logg
  after update on zyl_leks_setlark.setel
  for each row when (current_user <> 'zyl_owner') execute function zyl_leks_setlark.setel_logg();

-- A slip the dictionary cites as an attestation stays: every kind of reference that may
-- point at slips is asked.
create or replace function zyl_leks_setlark.setel_brukt() returns trigger
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
declare
  kind text;
  brukt boolean;
begin
  for kind in select s.kind from zyl_leks_brimlex.referanse_stotte s where s.tabell_id = 1200 order by s.kind loop
    execute pg_catalog.format(
      'select exists (select 1 from zyl_leks_brimlex.%I r where r.ref_tabell_id = 1200 and r.ref_objekt = $1)', kind)
      into brukt using old.setel_id::text;
    if brukt then
      raise exception 'Setelen er brukt som belegg og kan ikkje slettast'
        using errcode = 'foreign_key_violation', detail = 'setel ' || old.setel_id || ', ' || kind;
    end if;
  end loop;
  return old;
end $$;

create or replace trigger setel_brukt
  before delete on zyl_leks_setlark.setel
  for each row execute function zyl_leks_setlark.setel_brukt();

revoke execute on function zyl_leks_setlark.setel_logg(), zyl_leks_setlark.setel_brukt() from public;

-- The views. v_setel keeps the columns the dictionary read first.
create or replace view zyl_leks_setlark.v_setel as
select setel_id, status, aar, kontekst, rowid, registrant_id, informant, kommentar,
       "logg#laast", "logg#bruker", "logg#dato"
  from zyl_leks_setlark.setel;

create or replace view zyl_leks_setlark.v_setel_ordform as
select o.setel_id, (select s.status from zyl_leks_setlark.setel s where s.setel_id = o.setel_id) as status,
       o.ordform, o.ord_id
  from zyl_leks_setlark.ord o
 order by o.ord_id;

create or replace view zyl_leks_setlark.v_ord as
select setel_id, ord_id, ordform, lydskrift, definisjon, etymologi, rowid
  from zyl_leks_setlark.ord
 order by ord_id;

create or replace view zyl_leks_setlark.v_grammatikk as
select gram_id, grammatikk, vis from zyl_leks_setlark.grammatikk;

create or replace view zyl_leks_setlark.v_ord_grammatikk as
select g.ord_id, g.gram_id,
       (select k.grammatikk from zyl_leks_setlark.grammatikk k where k.gram_id = g.gram_id) as grammatikk, g.rowid
  from zyl_leks_setlark.ord_grammatikk g;

create or replace view zyl_leks_setlark.v_ordtype as
select ordtype from zyl_leks_setlark.ordtype;

create or replace view zyl_leks_setlark.v_ord_ordtype as
select ord_id, ordtype, rowid from zyl_leks_setlark.ord_ordtype;

create or replace view zyl_leks_setlark.v_setel_bibliografi as
select sb.setel_id, sb.bibl_id, sb.bibl_posisjon, sb.kommentar, sb.kontekst,
       litteratur_pkg.felt(sb.bibl_id, '91', 'a') as nykode,
       (select coalesce(b.forfattar || ': ', '') || coalesce(b.tittel, '') from zyl_leks_setlark.bibliografi b
         where b.bibl_id = sb.bibl_id) as forfattar_tittel,
       sb.rowid
  from zyl_leks_setlark.setel_bibliografi sb;

create or replace view zyl_leks_setlark.v_stadnamn as
select stad_id, stadnamn || coalesce(' (' || fylke || ')', '') as stadnamn_komplett, stadnamnkode, stadtype,
       stadnamn, fylke
  from zyl_leks_setlark.stadnamn;

create or replace view zyl_leks_setlark.v_setel_stad as
select setel_id, stad_id, rowid from zyl_leks_setlark.setel_stad;

create or replace view zyl_leks_setlark.v_setel_stadnamn as
select ss.setel_id, ss.stad_id, sn.stadnamn, ss.rowid
  from zyl_leks_setlark.setel_stad ss
  join zyl_leks_setlark.stadnamn sn on sn.stad_id = ss.stad_id
 order by sn.stadnamn, ss.stad_id;

create or replace view zyl_leks_setlark.v_faksimile as
select faksimile_id, faksimile, rowid from zyl_leks_setlark.faksimile;

create or replace view zyl_leks_setlark.v_setel_faksimile as
select setel_id, faksimile_id, rowid from zyl_leks_setlark.setel_faksimile
 order by faksimile_id;

create or replace view zyl_leks_setlark.v_tilvising as
select setel_id, ordform, rowid from zyl_leks_setlark.tilvising
 order by rowid;

-- A private comment shows only to its owner.
create or replace view zyl_leks_setlark.v_kommentar with (security_barrier) as
select setel_id, eigar, lesetilgang, signatur, tidspunkt, kommentar, rowid
  from zyl_leks_setlark.kommentar
 where lesetilgang = 'Y' or upper(eigar) = upper(session_user)
 order by tidspunkt, rowid;

create or replace view zyl_leks_setlark.v_flagg as
select flagg, flaggforklaring from zyl_leks_setlark.flagg;

create or replace view zyl_leks_setlark.v_setel_flagg as
select setel_id, flagg, rowid from zyl_leks_setlark.setel_flagg
 order by flagg;

create or replace view zyl_leks_setlark."v_logg#setel" as
select setel_id, "logg#status", "logg#bruker", "logg#dato", "logg#tekst", rowid
  from zyl_leks_setlark.logg_setel;

-- A place described for the place frame: one HTML document from the three pieces.
create schema if not exists stad_pkg;

create or replace function stad_pkg.rtf_begin() returns text
language sql immutable set search_path = pg_catalog, pg_temp as $$
  select '<html><body>'::text
$$;

create or replace function stad_pkg.rtf_stad(stad_id bigint) returns text
language plpgsql stable security definer set search_path = pg_catalog, pg_temp as $$
declare
  s record;
  setlar integer;
begin
  select n.stadnamn, n.stadtype, n.stadnamnkode, n.fylke into s
    from zyl_leks_setlark.stadnamn n where n.stad_id = rtf_stad.stad_id;
  if not found then
    raise exception 'Ukjend stad: %', rtf_stad.stad_id using errcode = 'no_data_found';
  end if;
  select count(*) into setlar from zyl_leks_setlark.setel_stad ss where ss.stad_id = rtf_stad.stad_id;
  return '<h2>' || zyl_objectpresentation.html(s.stadnamn) || '</h2><table>'
      || '<tr><td>Type</td><td>' || zyl_objectpresentation.html(coalesce(s.stadtype, '')) || '</td></tr>'
      || '<tr><td>Kode</td><td>' || zyl_objectpresentation.html(coalesce(s.stadnamnkode, '')) || '</td></tr>'
      || '<tr><td>Fylke</td><td>' || zyl_objectpresentation.html(coalesce(s.fylke, '')) || '</td></tr>'
      || '<tr><td>Setlar</td><td>' || setlar || '</td></tr></table>';
end $$;

create or replace function stad_pkg.rtf_end() returns text
language sql immutable set search_path = pg_catalog, pg_temp as $$
  select '</body></html>'::text
$$;

grant usage on schema stad_pkg to zyl_brukar;
grant execute on function stad_pkg.rtf_begin(), stad_pkg.rtf_stad(bigint), stad_pkg.rtf_end() to zyl_brukar;
grant usage, select on sequence zyl_leks_setlark.seq_setel_id, zyl_leks_setlark.seq_ord_id to zyl_brukar;

grant select on zyl_leks_setlark.v_setel, zyl_leks_setlark.v_setel_ordform, zyl_leks_setlark.v_ord,
  zyl_leks_setlark.v_grammatikk, zyl_leks_setlark.v_ord_grammatikk, zyl_leks_setlark.v_ordtype,
  zyl_leks_setlark.v_ord_ordtype, zyl_leks_setlark.v_setel_bibliografi, zyl_leks_setlark.v_stadnamn,
  zyl_leks_setlark.v_setel_stad, zyl_leks_setlark.v_setel_stadnamn, zyl_leks_setlark.v_faksimile,
  zyl_leks_setlark.v_setel_faksimile, zyl_leks_setlark.v_tilvising, zyl_leks_setlark.v_kommentar,
  zyl_leks_setlark.v_flagg, zyl_leks_setlark.v_setel_flagg, zyl_leks_setlark."v_logg#setel"
  to zyl_brukar;
grant select on zyl_leks_setlark.v_setel to zylr_brimlex;
-- The slip archive's editors write it; an earlier set-up let every user.
revoke insert, update, delete on zyl_leks_setlark.v_setel, zyl_leks_setlark.v_ord,
  zyl_leks_setlark.v_ord_grammatikk, zyl_leks_setlark.v_ord_ordtype, zyl_leks_setlark.v_setel_bibliografi,
  zyl_leks_setlark.v_tilvising, zyl_leks_setlark.v_kommentar, zyl_leks_setlark.v_setel_stad,
  zyl_leks_setlark.v_setel_flagg
  from zyl_brukar;
grant usage on schema zyl_leks_setlark to zylr_setlark;
grant insert, update, delete on zyl_leks_setlark.v_setel, zyl_leks_setlark.v_ord,
  zyl_leks_setlark.v_ord_grammatikk, zyl_leks_setlark.v_ord_ordtype, zyl_leks_setlark.v_setel_bibliografi,
  zyl_leks_setlark.v_tilvising, zyl_leks_setlark.v_kommentar
  to zylr_setlark;
grant insert, delete on zyl_leks_setlark.v_setel_stad to zylr_setlark;
grant delete on zyl_leks_setlark.v_setel_flagg to zylr_setlark;
