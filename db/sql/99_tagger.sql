-- The tagger lexicon: lemmas with their inflection paradigms, alternative codes of other
-- sources, marks, registered and generated full forms, special inflections and
-- subcategories. Users read and write through the views; the generated full forms are
-- derived rows only tagger_fullform writes.

create schema if not exists zyl_leks_tagger;
create schema if not exists tagger_fullform;

create table if not exists zyl_leks_tagger.funksjon_type (
  funksjon varchar(20) primary key,
  rowid bigint generated always as identity unique
);

create table if not exists zyl_leks_tagger.normering (
  normering varchar(20) primary key,
  rowid bigint generated always as identity unique
);

create table if not exists zyl_leks_tagger.modifisering (
  modifikator varchar(20) primary key,
  rowid bigint generated always as identity unique
);

create table if not exists zyl_leks_tagger.boying_gruppe (
  boy_gruppe varchar(20) primary key,
  rowid bigint generated always as identity unique
);

create table if not exists zyl_leks_tagger.boying (
  boy_gruppe varchar(20) not null references zyl_leks_tagger.boying_gruppe on update cascade,
  boy_nummer integer not null,
  boy_tekst varchar(100) not null,
  rowid bigint generated always as identity unique,
  primary key (boy_gruppe, boy_nummer)
);

create table if not exists zyl_leks_tagger.paradigme (
  id integer primary key,
  paradigme_id varchar(5) not null unique,
  boy_gruppe varchar(20) not null references zyl_leks_tagger.boying_gruppe,
  ordklasse varchar(50) not null,
  ordklasse_utdyping varchar(100),
  forklaring varchar(100),
  doeme varchar(100),
  rowid bigint generated always as identity unique
);

-- A pattern line follows a rename of its paradigm; a paradigm with lines cannot go until
-- they have gone (its lines are what lemmas are inflected by).
create table if not exists zyl_leks_tagger.paradigme_boying (
  paradigme_id varchar(5) not null
    references zyl_leks_tagger.paradigme (paradigme_id) on update cascade on delete restrict,
  boy_nummer integer not null,
  boy_gruppe varchar(20) not null,
  boy_uttrykk varchar(50),
  rowid bigint generated always as identity unique,
  primary key (paradigme_id, boy_nummer),
  foreign key (boy_gruppe, boy_nummer) references zyl_leks_tagger.boying (boy_gruppe, boy_nummer)
);

create table if not exists zyl_leks_tagger.lemma (
  lemma_id integer primary key,
  grunnform varchar(100) not null,
  funksjon varchar(20) not null references zyl_leks_tagger.funksjon_type on update cascade,
  kjelde_namn varchar(10),
  kjelde_element numeric,
  skjult varchar(1) check (skjult in ('Y', 'N')),
  rowid bigint generated always as identity unique
);

create table if not exists zyl_leks_tagger.lemma_paradigme (
  lemma_id integer not null references zyl_leks_tagger.lemma on delete cascade,
  paradigme_id varchar(5) not null
    references zyl_leks_tagger.paradigme (paradigme_id) on update cascade on delete restrict,
  normering varchar(20) references zyl_leks_tagger.normering on update cascade,
  rowid bigint generated always as identity unique,
  primary key (lemma_id, paradigme_id)
);
create index if not exists lemma_paradigme_paradigme on zyl_leks_tagger.lemma_paradigme (paradigme_id);

create table if not exists zyl_leks_tagger.alternativ (
  lemma_id integer not null references zyl_leks_tagger.lemma on delete cascade,
  kjelde_namn varchar(10) not null,
  alt_kode varchar(20) not null,
  rowid bigint generated always as identity unique,
  primary key (lemma_id, kjelde_namn, alt_kode)
);

create table if not exists zyl_leks_tagger.lemma_modifisering (
  lemma_id integer not null references zyl_leks_tagger.lemma on delete cascade,
  modifikator varchar(20) not null references zyl_leks_tagger.modifisering on update cascade,
  rowid bigint generated always as identity unique,
  primary key (lemma_id, modifikator)
);

create table if not exists zyl_leks_tagger.registrert_fullform (
  lemma_id integer not null references zyl_leks_tagger.lemma on delete cascade,
  oppslag varchar(100) not null,
  tag varchar(100) not null,
  normering varchar(20) references zyl_leks_tagger.normering on update cascade,
  rowid bigint generated always as identity unique,
  primary key (lemma_id, oppslag, tag)
);

-- A special inflection names one line of a pattern: a group change that would drop the
-- line is refused while it is used.
create table if not exists zyl_leks_tagger.spesial_boying (
  lemma_id integer not null references zyl_leks_tagger.lemma on delete cascade,
  paradigme_id varchar(5) not null,
  boy_nummer integer not null,
  normering varchar(20) references zyl_leks_tagger.normering on update cascade,
  rowid bigint generated always as identity unique,
  primary key (lemma_id, paradigme_id, boy_nummer),
  foreign key (paradigme_id, boy_nummer) references zyl_leks_tagger.paradigme_boying (paradigme_id, boy_nummer)
    on update cascade on delete restrict
);
create index if not exists spesial_boying_paradigme on zyl_leks_tagger.spesial_boying (paradigme_id, boy_nummer);

create table if not exists zyl_leks_tagger.subkategori (
  lemma_id integer not null references zyl_leks_tagger.lemma on delete cascade,
  sekvens integer not null,
  subkategori varchar(50) not null,
  rowid bigint generated always as identity unique,
  primary key (lemma_id, sekvens)
);

-- Derived rows: they go with their lemma or paradigm.
create table if not exists zyl_leks_tagger.generert_fullform (
  lemma_id integer not null references zyl_leks_tagger.lemma on delete cascade,
  paradigme_id varchar(5) not null
    references zyl_leks_tagger.paradigme (paradigme_id) on update cascade on delete cascade,
  boy_nummer integer not null,
  oppslag varchar(100) not null,
  tag varchar(1000) not null,
  rowid bigint generated always as identity unique
);
create index if not exists generert_fullform_lemma on zyl_leks_tagger.generert_fullform (lemma_id);
create index if not exists generert_fullform_paradigme on zyl_leks_tagger.generert_fullform (paradigme_id);

-- A new paradigm gets one line per inflection number of its group, with empty codes.
create or replace function zyl_leks_tagger.paradigme_nye_linjer() returns trigger
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
  insert into zyl_leks_tagger.paradigme_boying (paradigme_id, boy_nummer, boy_gruppe)
  select new.paradigme_id, b.boy_nummer, b.boy_gruppe
    from zyl_leks_tagger.boying b
   where b.boy_gruppe = new.boy_gruppe;
  return null;
end $$;
create or replace trigger paradigme_nye_linjer
  after insert on zyl_leks_tagger.paradigme
  for each row execute function zyl_leks_tagger.paradigme_nye_linjer();
revoke execute on function zyl_leks_tagger.paradigme_nye_linjer() from public;

create or replace view zyl_leks_tagger.v_funksjon_typer as
select funksjon, rowid from zyl_leks_tagger.funksjon_type;
create or replace view zyl_leks_tagger.v_normering as
select normering, rowid from zyl_leks_tagger.normering;
create or replace view zyl_leks_tagger.v_modifisering as
select modifikator, rowid from zyl_leks_tagger.modifisering;
create or replace view zyl_leks_tagger.v_boying_grupper as
select boy_gruppe, rowid from zyl_leks_tagger.boying_gruppe;
create or replace view zyl_leks_tagger.v_boying as
select boy_gruppe, boy_nummer, boy_tekst, rowid from zyl_leks_tagger.boying;
create or replace view zyl_leks_tagger.v_paradigme as
select id, paradigme_id, boy_gruppe, ordklasse, ordklasse_utdyping, forklaring, doeme, rowid
  from zyl_leks_tagger.paradigme;
create or replace view zyl_leks_tagger.v_paradigme_boying as
select paradigme_id, boy_nummer, boy_gruppe, boy_uttrykk, rowid from zyl_leks_tagger.paradigme_boying;
create or replace view zyl_leks_tagger.v_lemma as
select lemma_id, grunnform, funksjon, kjelde_namn, kjelde_element, skjult, rowid from zyl_leks_tagger.lemma;
create or replace view zyl_leks_tagger.v_lemma_paradigme as
select lemma_id, paradigme_id, normering, rowid from zyl_leks_tagger.lemma_paradigme;
create or replace view zyl_leks_tagger.v_alternativ as
select lemma_id, kjelde_namn, alt_kode, rowid from zyl_leks_tagger.alternativ;
create or replace view zyl_leks_tagger.v_lemma_modifisering as
select lemma_id, modifikator, rowid from zyl_leks_tagger.lemma_modifisering;
create or replace view zyl_leks_tagger.v_registrert_fullform as
select lemma_id, oppslag, tag, normering, rowid from zyl_leks_tagger.registrert_fullform;
create or replace view zyl_leks_tagger.v_spesial_boying as
select lemma_id, paradigme_id, boy_nummer, normering, rowid from zyl_leks_tagger.spesial_boying;
create or replace view zyl_leks_tagger.v_subkategori as
select lemma_id, sekvens, subkategori, rowid from zyl_leks_tagger.subkategori;
create or replace view zyl_leks_tagger.v_generert_fullform as
select lemma_id, paradigme_id, boy_nummer, oppslag, tag, rowid from zyl_leks_tagger.generert_fullform;

-- A code "n+ending" drops n final letters of the base form and appends the ending.
create or replace function tagger_fullform.bruk_kode(p_ord text, p_kode text, p_paradigme text, p_linje integer)
returns text
language plpgsql immutable
set search_path = pg_catalog, pg_temp as $$
declare
  n integer;
begin
  if p_kode ~ '^[0-9]\+' then
    n := pg_catalog.substr(p_kode, 1, 1)::integer;
  end if;
  if n is null or n > pg_catalog.length(p_ord) then
    raise exception 'Ugyldig bøyingskode [%] i paradigme %, linje %', p_kode, p_paradigme, p_linje
      using errcode = 'invalid_parameter_value';
  end if;
  return pg_catalog.left(p_ord, pg_catalog.length(p_ord) - n) || pg_catalog.substr(p_kode, 3);
end $$;

-- The full forms of the lemmas: one per paradigm link and pattern line, and one per special
-- inflection; lines without a code make none.
create or replace function tagger_fullform.fullformer(p_lemma_ids bigint[])
returns table (lemma_id integer, paradigme_id varchar, boy_nummer integer, oppslag text, tag varchar)
language sql stable
set search_path = pg_catalog, pg_temp as $$
  select l.lemma_id, pb.paradigme_id, pb.boy_nummer,
         tagger_fullform.bruk_kode(l.grunnform, pb.boy_uttrykk, pb.paradigme_id, pb.boy_nummer), b.boy_tekst
    from zyl_leks_tagger.lemma l
    join (select lp.lemma_id, lp.paradigme_id, null::integer as boy_nummer from zyl_leks_tagger.lemma_paradigme lp
          union all
          select sb.lemma_id, sb.paradigme_id, sb.boy_nummer from zyl_leks_tagger.spesial_boying sb) k
      on k.lemma_id = l.lemma_id
    join zyl_leks_tagger.paradigme_boying pb
      on pb.paradigme_id = k.paradigme_id and (k.boy_nummer is null or pb.boy_nummer = k.boy_nummer)
    join zyl_leks_tagger.boying b on b.boy_gruppe = pb.boy_gruppe and b.boy_nummer = pb.boy_nummer
   where l.lemma_id = any (p_lemma_ids)
     and coalesce(pb.boy_uttrykk, '') <> ''
$$;

create or replace function tagger_fullform.lag_fullformer(p_lemma_ids bigint[]) returns void
language sql security definer
set search_path = pg_catalog, pg_temp as $$
  delete from zyl_leks_tagger.generert_fullform g where g.lemma_id = any (p_lemma_ids);
  insert into zyl_leks_tagger.generert_fullform (lemma_id, paradigme_id, boy_nummer, oppslag, tag)
  select f.lemma_id, f.paradigme_id, f.boy_nummer, f.oppslag, f.tag
    from tagger_fullform.fullformer(p_lemma_ids) f;
$$;

-- Replaces the generated full forms of one lemma.
create or replace function tagger_fullform.generer_fullf_for_lemma(p_lemma_id bigint) returns void
language sql security definer
set search_path = pg_catalog, pg_temp as $$
  select tagger_fullform.lag_fullformer(array[p_lemma_id]);
$$;

-- Replaces the generated full forms of every lemma using the paradigm (by a link or a
-- special inflection), in id order, hidden ones only when p_alle. Reports "Lemma n av N"
-- and the percentage to the connection's pipe at most once per percent.
create or replace function tagger_fullform.generer_fullf_for_paradigme(p_paradigme_id text, p_alle boolean)
returns void
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  ids bigint[];
  talet integer;
  fra integer := 1;
  til integer;
begin
  ids := array(
    select l.lemma_id::bigint
      from zyl_leks_tagger.lemma l
     where (p_alle or coalesce(l.skjult, 'N') <> 'Y')
       and (exists (select 1 from zyl_leks_tagger.lemma_paradigme lp
                     where lp.lemma_id = l.lemma_id and lp.paradigme_id = p_paradigme_id)
            or exists (select 1 from zyl_leks_tagger.spesial_boying sb
                        where sb.lemma_id = l.lemma_id and sb.paradigme_id = p_paradigme_id))
     order by l.lemma_id);
  talet := pg_catalog.cardinality(ids);
  for prosent in 1 .. 100 loop
    til := (prosent * talet) / 100;
    continue when til < fra;
    perform tagger_fullform.lag_fullformer(ids[fra:til]);
    -- A full pipe holds the work until its reader makes room; without a pipe the work goes on.
    perform zyl_background.pack_message(0::numeric), zyl_background.pack_message(('Lemma ' || til || ' av ' || talet)::text),
            zyl_background.pack_message(1::numeric), zyl_background.pack_message(pg_catalog.round(100.0 * til / talet, 1));
    perform zyl_background.send_message();
    fra := til + 1;
  end loop;
end $$;

-- A lemma as a document: base form, function, source, paradigms, forms with their tags,
-- subcategories.
create or replace function zyl_leks_tagger.lemma_html(p_noekkel text, p_klient text) returns text
language plpgsql stable
set search_path = pg_catalog, pg_temp as $$
declare
  l record;
  v_paradigmer text;
  v_former text;
  v_sub text;
begin
  select x.lemma_id, x.grunnform, x.funksjon, x.kjelde_namn, x.kjelde_element
    into l
    from zyl_leks_tagger.v_lemma x
   where x.lemma_id::text = p_noekkel;
  if not found then
    return '<html><body><p>Objektet finnes ikke</p></body></html>';
  end if;
  select coalesce(pg_catalog.string_agg('<tr><td>' || zyl_objectpresentation.html(lp.paradigme_id) || '</td><td>'
                                        || zyl_objectpresentation.html(p.ordklasse) || '</td><td>'
                                        || zyl_objectpresentation.html(lp.normering) || '</td></tr>',
                                        '' order by lp.paradigme_id), '')
    into v_paradigmer
    from zyl_leks_tagger.v_lemma_paradigme lp
    join zyl_leks_tagger.v_paradigme p on p.paradigme_id = lp.paradigme_id
   where lp.lemma_id = l.lemma_id;
  select coalesce(pg_catalog.string_agg('<tr><td>' || zyl_objectpresentation.html(g.oppslag) || '</td><td>'
                                        || zyl_objectpresentation.html(g.tag) || '</td></tr>',
                                        '' order by g.paradigme_id, g.boy_nummer), '')
    into v_former
    from zyl_leks_tagger.v_generert_fullform g
   where g.lemma_id = l.lemma_id;
  select coalesce(pg_catalog.string_agg('<li>' || zyl_objectpresentation.html(s.subkategori) || '</li>', '' order by s.sekvens), '')
    into v_sub
    from zyl_leks_tagger.v_subkategori s
   where s.lemma_id = l.lemma_id;
  return '<html><body><h2>' || zyl_objectpresentation.html(l.grunnform) || '</h2><table>'
         || '<tr><td>Funksjon</td><td>' || zyl_objectpresentation.html(l.funksjon) || '</td></tr>'
         || '<tr><td>Kilde</td><td>' || zyl_objectpresentation.html(l.kjelde_namn)
         || coalesce(' ' || l.kjelde_element, '') || '</td></tr></table>'
         || '<h3>Paradigmer</h3><table>' || v_paradigmer || '</table>'
         || '<h3>Fullformer</h3><table>' || v_former || '</table>'
         || '<h3>Subkategorier</h3><ul>' || v_sub || '</ul></body></html>';
end $$;

insert into zyl_objectpresentation.presentasjon as p (skjema, tabell, funksjon) values
  ('ZYL_LEKS_TAGGER', 'V_LEMMA', 'zyl_leks_tagger.lemma_html')
on conflict (skjema, tabell) do update set funksjon = excluded.funksjon
 where p.funksjon is distinct from excluded.funksjon;

revoke execute on all functions in schema tagger_fullform from public;
revoke execute on function zyl_leks_tagger.lemma_html(text, text) from public;
grant usage on schema zyl_leks_tagger, tagger_fullform to zyl_brukar;
grant select on zyl_leks_tagger.v_funksjon_typer, zyl_leks_tagger.v_normering, zyl_leks_tagger.v_modifisering,
  zyl_leks_tagger.v_boying_grupper, zyl_leks_tagger.v_boying, zyl_leks_tagger.v_paradigme,
  zyl_leks_tagger.v_paradigme_boying, zyl_leks_tagger.v_lemma, zyl_leks_tagger.v_lemma_paradigme,
  zyl_leks_tagger.v_alternativ, zyl_leks_tagger.v_lemma_modifisering, zyl_leks_tagger.v_registrert_fullform,
  zyl_leks_tagger.v_spesial_boying, zyl_leks_tagger.v_subkategori, zyl_leks_tagger.v_generert_fullform to zyl_brukar;
-- The tagger's editors write it and generate its full forms; an earlier set-up let every user.
revoke insert, update, delete on zyl_leks_tagger.v_lemma, zyl_leks_tagger.v_lemma_paradigme,
  zyl_leks_tagger.v_alternativ, zyl_leks_tagger.v_lemma_modifisering, zyl_leks_tagger.v_registrert_fullform,
  zyl_leks_tagger.v_spesial_boying, zyl_leks_tagger.v_subkategori, zyl_leks_tagger.v_paradigme,
  zyl_leks_tagger.v_paradigme_boying from zyl_brukar;
revoke execute on function tagger_fullform.generer_fullf_for_lemma(bigint),
  tagger_fullform.generer_fullf_for_paradigme(text, boolean) from zyl_brukar;
grant usage on schema zyl_leks_tagger, tagger_fullform to zylr_tagger;
grant insert, update, delete on zyl_leks_tagger.v_lemma, zyl_leks_tagger.v_lemma_paradigme,
  zyl_leks_tagger.v_alternativ, zyl_leks_tagger.v_lemma_modifisering, zyl_leks_tagger.v_registrert_fullform,
  zyl_leks_tagger.v_spesial_boying, zyl_leks_tagger.v_subkategori, zyl_leks_tagger.v_paradigme,
  zyl_leks_tagger.v_paradigme_boying to zylr_tagger;
grant execute on function tagger_fullform.generer_fullf_for_lemma(bigint),
  tagger_fullform.generer_fullf_for_paradigme(text, boolean) to zylr_tagger;
grant execute on function zyl_leks_tagger.lemma_html(text, text) to zyl_brukar;
