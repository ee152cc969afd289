-- The place-name etymology collection: name slips of an archive and a category, with the
-- names looked up on them (language and year). A slip can be held by one user. Users
-- read and write through the views; the presenter shows a slip as a document.

create schema if not exists zyl_namn_etymologi;

create sequence if not exists zyl_namn_etymologi.seq_setel;
create sequence if not exists zyl_namn_etymologi.seq_oppslag;

create table if not exists zyl_namn_etymologi.arkiv (
  arkiv varchar(20) primary key,
  arkivnamn varchar(200) not null
);

create table if not exists zyl_namn_etymologi.kategori (
  kategori varchar(50) primary key
);

create table if not exists zyl_namn_etymologi.sprak (
  sprak_kode varchar(10) primary key
);

create table if not exists zyl_namn_etymologi.setel (
  setel_id integer primary key default nextval('zyl_namn_etymologi.seq_setel'),
  arkiv varchar(20) not null references zyl_namn_etymologi.arkiv,
  kategori varchar(50) not null references zyl_namn_etymologi.kategori,
  person_id integer,
  dato timestamp(0),
  "logg#laast" varchar(1),
  "logg#bruker" varchar(30),
  "logg#dato" timestamp(0),
  tekst text,
  rowid bigint generated always as identity unique
);
alter sequence zyl_namn_etymologi.seq_setel owned by zyl_namn_etymologi.setel.setel_id;

create or replace trigger setel_logg_laas
  before insert or update or delete on zyl_namn_etymologi.setel
  for each row execute function zyl_metadata.logg_laas();

create table if not exists zyl_namn_etymologi.oppslag (
  oppslag_id integer primary key default nextval('zyl_namn_etymologi.seq_oppslag'),
  setel_id integer not null references zyl_namn_etymologi.setel on delete cascade,
  namn varchar(200) not null,
  normalisert varchar(200) not null,
  sprak_kode varchar(10) not null references zyl_namn_etymologi.sprak,
  arstal integer,
  rowid bigint generated always as identity unique
);
alter sequence zyl_namn_etymologi.seq_oppslag owned by zyl_namn_etymologi.oppslag.oppslag_id;
create index if not exists oppslag_setel on zyl_namn_etymologi.oppslag (setel_id);

-- A slip another user holds keeps its names.
create or replace trigger oppslag_laas
  after insert or update or delete on zyl_namn_etymologi.oppslag
  for each row when (current_user <> 'zyl_owner')
  execute function zyl_metadata.logg_laas_del('zyl_namn_etymologi.setel', 'setel_id');

create or replace view zyl_namn_etymologi.v_setel as
select setel_id, arkiv, kategori, person_id, dato, "logg#laast", "logg#bruker", "logg#dato", rowid
  from zyl_namn_etymologi.setel;
-- A slip written through the view without an id gets the next one.
alter view zyl_namn_etymologi.v_setel alter column setel_id set default nextval('zyl_namn_etymologi.seq_setel');

-- The slip's text, read by the presenter.
create or replace view zyl_namn_etymologi.v_setel_tekst as
select setel_id, tekst from zyl_namn_etymologi.setel;

create or replace view zyl_namn_etymologi.v_oppslag as
select setel_id, oppslag_id, namn, normalisert, sprak_kode, arstal, rowid from zyl_namn_etymologi.oppslag;
alter view zyl_namn_etymologi.v_oppslag alter column oppslag_id set default nextval('zyl_namn_etymologi.seq_oppslag');

create or replace view zyl_namn_etymologi.v_arkiv as select arkiv, arkivnamn from zyl_namn_etymologi.arkiv;
create or replace view zyl_namn_etymologi.v_kategori as select kategori from zyl_namn_etymologi.kategori;
create or replace view zyl_namn_etymologi.v_sprak as select sprak_kode from zyl_namn_etymologi.sprak;

-- A slip as a document: archive, category, the names with language and year, the text.
create or replace function zyl_objectpresentation.namnesetel(p_noekkel text, p_klient text) returns text
language plpgsql stable
set search_path = pg_catalog, pg_temp as $$
declare
  s record;
  v_namn text := '';
  o record;
begin
  select st.setel_id, a.arkivnamn, st.kategori, t.tekst
    into s
    from zyl_namn_etymologi.v_setel st
    left join zyl_namn_etymologi.v_arkiv a on a.arkiv = st.arkiv
    left join zyl_namn_etymologi.v_setel_tekst t on t.setel_id = st.setel_id
   where st.setel_id::text = p_noekkel;
  if not found then
    return '<html><body><p>Objektet finnes ikke</p></body></html>';
  end if;
  for o in select op.namn, op.sprak_kode, op.arstal from zyl_namn_etymologi.v_oppslag op
            where op.setel_id = s.setel_id order by op.arstal desc nulls last, op.oppslag_id loop
    v_namn := v_namn || '<tr><td>' || zyl_objectpresentation.html(o.namn) || '</td><td>'
              || zyl_objectpresentation.html(o.sprak_kode) || '</td><td>'
              || zyl_objectpresentation.html(o.arstal::text) || '</td></tr>';
  end loop;
  return '<html><body><h2>Namnesetel ' || s.setel_id || '</h2><table>'
         || '<tr><td>Arkiv</td><td>' || zyl_objectpresentation.html(s.arkivnamn) || '</td></tr>'
         || '<tr><td>Kategori</td><td>' || zyl_objectpresentation.html(s.kategori) || '</td></tr></table>'
         || '<table>' || v_namn || '</table>'
         || '<p>' || zyl_objectpresentation.html(s.tekst) || '</p></body></html>';
end;
$$;

insert into zyl_objectpresentation.presentasjon as p (skjema, tabell, funksjon) values
  ('ZYL_NAMN_ETYMOLOGI', 'V_SETEL', 'zyl_objectpresentation.namnesetel')
on conflict (skjema, tabell) do update set funksjon = excluded.funksjon
 where p.funksjon is distinct from excluded.funksjon;

grant usage on schema zyl_namn_etymologi to zyl_brukar;
grant select on zyl_namn_etymologi.v_setel, zyl_namn_etymologi.v_setel_tekst, zyl_namn_etymologi.v_oppslag,
  zyl_namn_etymologi.v_arkiv, zyl_namn_etymologi.v_kategori, zyl_namn_etymologi.v_sprak to zyl_brukar;
-- The collection's editors write it; an earlier set-up let every user.
revoke insert, update, delete on zyl_namn_etymologi.v_setel, zyl_namn_etymologi.v_oppslag from zyl_brukar;
revoke usage on sequence zyl_namn_etymologi.seq_setel, zyl_namn_etymologi.seq_oppslag from zyl_brukar;
grant usage on schema zyl_namn_etymologi to zylr_namn_etymologi;
grant insert, update, delete on zyl_namn_etymologi.v_setel, zyl_namn_etymologi.v_oppslag to zylr_namn_etymologi;
grant usage on sequence zyl_namn_etymologi.seq_setel, zyl_namn_etymologi.seq_oppslag to zylr_namn_etymologi;
grant execute on function zyl_objectpresentation.namnesetel(text, text) to zyl_brukar;
