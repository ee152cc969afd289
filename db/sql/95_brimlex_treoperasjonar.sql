-- Creating and deleting parts of an article from the editor's tree, and the references a
-- paste adds to the bracket part. Nothing here commits: the editor's transaction does.
-- Every routine refuses an article the caller may not change (the client's view of that
-- can be stale).

-- The whole number in a text id, or a readable refusal naming what it is.
create or replace function rediger.tal_id(id text, kva text) returns bigint
language plpgsql immutable
set search_path = pg_catalog, pg_temp as $$
begin
  return pg_catalog.btrim(tal_id.id)::bigint;
exception when invalid_text_representation or numeric_value_out_of_range then
  raise exception 'Ugyldig %: %', tal_id.kva, tal_id.id;
end $$;

-- The caller then works in the article: its work marker names it to a wait it causes.
create or replace function rediger.krev_endre_artikkel(artikkel_id bigint) returns void
language plpgsql volatile security definer
set search_path = pg_catalog, pg_temp as $$
begin
  if krev_endre_artikkel.artikkel_id is null or rediger.kan_endre_artikkel(krev_endre_artikkel.artikkel_id) <> 1 then
    raise exception 'Du kan ikkje endre denne artikkelen';
  end if;
  perform rediger.merk_arbeid(krev_endre_artikkel.artikkel_id);
end $$;

-- Whether a sense block of type typ may stand below the block forelder_id, its other
-- blocks than unnateke counted: NORMALTYDING below the root (in a sub-entry only while it
-- has none) and below a sense without sub-senses and sub-entries; UNDERTYDING below a
-- sense without texts outside sub-entries. Moves ask it too.
create or replace function rediger.kan_ha_tydingsbolk(forelder_id bigint, typ text, unnateke bigint default null)
returns boolean
language sql stable security definer
set search_path = pg_catalog, pg_temp as $$
  select coalesce((
    select (typ = 'NORMALTYDING' and f.type = 'ROT'
            and (a.artikkeltype <> 'UNDERARTIKKEL'
                 or not exists (select 1 from zyl_leks_brimlex.definisjonsdel c
                                 where c.forelder_definisjon = f.definisjon_id
                                   and c.definisjon_id is distinct from unnateke)))
        or (typ = 'NORMALTYDING' and f.type = 'NORMALTYDING'
            and not exists (select 1 from zyl_leks_brimlex.definisjonsdel c
                             where c.forelder_definisjon = f.definisjon_id and c.type = 'UNDERTYDING'
                               and c.definisjon_id is distinct from unnateke)
            and not exists (select 1 from zyl_leks_brimlex.underartikkel u where u.definisjon_id = f.definisjon_id))
        or (typ = 'UNDERTYDING' and f.type = 'NORMALTYDING' and a.artikkeltype <> 'UNDERARTIKKEL'
            and not exists (select 1 from zyl_leks_brimlex.tyding t where t.definisjon_id = f.definisjon_id))
      from zyl_leks_brimlex.definisjonsdel f
      join zyl_leks_brimlex.artikkel a on a.artikkel_id = f.artikkel_id
     where f.definisjon_id = forelder_id), false)
$$;

-- Whether a sub-entry may stand in the block: a sense without texts outside sub-entries.
create or replace function rediger.kan_ha_underoppslag(blokk_id bigint) returns boolean
language sql stable security definer
set search_path = pg_catalog, pg_temp as $$
  select coalesce((
    select f.type = 'NORMALTYDING' and a.artikkeltype <> 'UNDERARTIKKEL'
           and not exists (select 1 from zyl_leks_brimlex.tyding t where t.definisjon_id = f.definisjon_id)
      from zyl_leks_brimlex.definisjonsdel f
      join zyl_leks_brimlex.artikkel a on a.artikkel_id = f.artikkel_id
     where f.definisjon_id = blokk_id), false)
$$;

-- The block below which a routine makes a child in the list liste, once the list's lock
-- and the block's row are held until frist: the block as it stands then, for a block
-- deleted or moved to another article while the routine waited is answered as such.
create or replace function rediger.blokk_for_nytt_barn(blokk_id bigint, liste text, frist timestamptz)
returns zyl_leks_brimlex.definisjonsdel
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  f zyl_leks_brimlex.definisjonsdel;
begin
  perform rediger.laas_liste(liste, blokk_id, frist);
  if rediger.laas_forelder(blokk_id, frist) then
    select * into f from zyl_leks_brimlex.definisjonsdel d where d.definisjon_id = blokk_id;
  end if;
  if f.definisjon_id is null then
    raise exception 'Finn ikkje tydingsbolk %', blokk_id;
  end if;
  perform rediger.krev_endre_artikkel(f.artikkel_id);
  return f;
end $$;

-- A new sense block last below a root block or a block, where kan_ha_tydingsbolk allows.
-- The list's lock comes first, so two calls under one parent number one after the other.
create or replace function rediger.ny_tydingsbolk(forelder_definisjon text, type text) returns bigint
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  frist timestamptz := rediger.laas_frist();
  forelder_id bigint := rediger.tal_id(ny_tydingsbolk.forelder_definisjon, 'tydingsbolk-id');
  typ text := pg_catalog.upper(ny_tydingsbolk.type);
  f zyl_leks_brimlex.definisjonsdel;
  ny_id bigint;
begin
  if typ is null or typ not in ('NORMALTYDING', 'UNDERTYDING') then
    raise exception 'Ukjend tydingstype: %', ny_tydingsbolk.type;
  end if;
  select * into f from zyl_leks_brimlex.definisjonsdel d where d.definisjon_id = forelder_id;
  if not found then
    raise exception 'Finn ikkje tydingsbolk %', forelder_id;
  end if;
  perform rediger.krev_endre_artikkel(f.artikkel_id);
  f := rediger.blokk_for_nytt_barn(forelder_id, 'definisjonsdel', frist);
  if not rediger.kan_ha_tydingsbolk(f.definisjon_id, typ) then
    raise exception 'Kan ikkje lage ny % under tydingsbolk %', pg_catalog.lower(typ), forelder_id;
  end if;
  ny_id := pg_catalog.nextval('zyl_leks_brimlex.seq_definisjon_id');
  insert into zyl_leks_brimlex.definisjonsdel (definisjon_id, forelder_definisjon, artikkel_id, rekkefolge, type)
  select ny_id, f.definisjon_id, f.artikkel_id, coalesce(pg_catalog.max(c.rekkefolge), 0) + 1, typ
    from zyl_leks_brimlex.definisjonsdel c where c.forelder_definisjon = f.definisjon_id;
  return ny_id;
end $$;

-- A sub-entry placed last in a block where kan_ha_underoppslag allows, made as a new
-- article is made.
create or replace function rediger.ny_underartikkel(
  definisjon_id text, ord text, homografnr bigint, metaordbok_id bigint default null)
returns bigint
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  frist timestamptz := rediger.laas_frist();
  blokk_id bigint := rediger.tal_id(ny_underartikkel.definisjon_id, 'tydingsbolk-id');
  f zyl_leks_brimlex.definisjonsdel;
  ny_id bigint;
begin
  select * into f from zyl_leks_brimlex.definisjonsdel d where d.definisjon_id = blokk_id;
  if not found then
    raise exception 'Finn ikkje tydingsbolk %', blokk_id;
  end if;
  perform rediger.krev_endre_artikkel(f.artikkel_id);
  f := rediger.blokk_for_nytt_barn(blokk_id, 'underartikkel', frist);
  if not rediger.kan_ha_underoppslag(f.definisjon_id) then
    raise exception 'Kan ikkje lage underoppslag i tydingsbolk %', blokk_id;
  end if;
  ny_id := rediger.ny_artikkel('UNDERARTIKKEL', ny_underartikkel.ord, ny_underartikkel.homografnr,
                               ny_underartikkel.metaordbok_id::text);
  insert into zyl_leks_brimlex.underartikkel (artikkel_id, definisjon_id, rekkefolge)
  select ny_id, blokk_id, coalesce(pg_catalog.max(u.rekkefolge), 0) + 1
    from zyl_leks_brimlex.underartikkel u where u.definisjon_id = blokk_id;
  return ny_id;
end $$;

-- The articles a delete takes: the article and its sub-entries, theirs too.
create or replace function rediger.artiklar_under(artikkel_id bigint) returns setof bigint
language sql stable security definer
set search_path = pg_catalog, pg_temp as $$
  with recursive a(id) as (
    select artiklar_under.artikkel_id
    union
    select u.artikkel_id from a
      join zyl_leks_brimlex.definisjonsdel d on d.artikkel_id = a.id
      join zyl_leks_brimlex.underartikkel u on u.definisjon_id = d.definisjon_id)
  select id from a
$$;

-- How many references held outside the given articles and sense blocks point at them
-- (at an article as table V_ARTIKKEL, at a sense block as V_DEFINISJONSDEL).
create or replace function rediger.tilvisingar_utanfraa(artiklar bigint[], blokker bigint[]) returns bigint
language sql stable security definer
set search_path = pg_catalog, pg_temp as $$
  with mal as (
    select t.tabell_id, x.id::text as objekt
      from zyl_metadata.skjema__tabell t, pg_catalog.unnest(artiklar) x(id)
     where t.skjema = 'ZYL_LEKS_BRIMLEX' and t.navn = 'V_ARTIKKEL'
    union all
    select t.tabell_id, x.id::text
      from zyl_metadata.skjema__tabell t, pg_catalog.unnest(blokker) x(id)
     where t.skjema = 'ZYL_LEKS_BRIMLEX' and t.navn = 'V_DEFINISJONSDEL'),
  held as (
    select d.artikkel_id as eigar, k.ref_tabell_id, k.ref_objekt
      from zyl_leks_brimlex.def_tyding_kryssref k
      join zyl_leks_brimlex.tyding t on t.tyding_id = k.tyding_id
      join zyl_leks_brimlex.definisjonsdel d on d.definisjon_id = t.definisjon_id
    union all
    select d.artikkel_id, b.ref_tabell_id, b.ref_objekt
      from zyl_leks_brimlex.def_tyding_belegg b
      join zyl_leks_brimlex.tyding t on t.tyding_id = b.tyding_id
      join zyl_leks_brimlex.definisjonsdel d on d.definisjon_id = t.definisjon_id
    union all
    select d.artikkel_id, k.ref_tabell_id, k.ref_objekt
      from zyl_leks_brimlex.def_samansetting_kryssref k
      join zyl_leks_brimlex.def_samansettingsrekkje r on r.rekkje_id = k.rekkje_id
      join zyl_leks_brimlex.definisjonsdel d on d.definisjon_id = r.definisjon_id
    union all
    select e.artikkel_id, e.ref_tabell_id, e.ref_objekt from zyl_leks_brimlex.hp_etymologi_tilvising e)
  select pg_catalog.count(*)
    from held h join mal m on m.tabell_id = h.ref_tabell_id and m.objekt = h.ref_objekt
   where not h.eigar = any (artiklar)
$$;

-- Removes the bracket part's attestations of the given articles (they are keyed by the
-- part's id as text, out of reach of the foreign keys).
create or replace function rediger.slett_hp_belegg(artiklar bigint[]) returns void
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
begin
  delete from zyl_leks_brimlex.hp_uttale_belegg b using zyl_leks_brimlex.hp_uttale p
   where b.del_id = p.utt_id::text and p.artikkel_id = any (artiklar);
  delete from zyl_leks_brimlex.hp_eldre_kjelde_belegg b using zyl_leks_brimlex.hp_eldre_kjelde p
   where b.del_id = p.ek_id::text and p.artikkel_id = any (artiklar);
  delete from zyl_leks_brimlex.hp_skriftform_form_belegg b
   using zyl_leks_brimlex.hp_skriftform_form f, zyl_leks_brimlex.hp_skriftform s
   where b.del_id = f.sf_form_id::text and f.sf_id = s.sf_id and s.artikkel_id = any (artiklar);
  delete from zyl_leks_brimlex.hp_skriftform_belegg b
   using zyl_leks_brimlex.hp_skriftform_kjelde k, zyl_leks_brimlex.hp_skriftform_form f, zyl_leks_brimlex.hp_skriftform s
   where b.del_id = k.sf_kjelde_id::text and k.sf_form_id = f.sf_form_id and f.sf_id = s.sf_id
     and s.artikkel_id = any (artiklar);
  delete from zyl_leks_brimlex.hp_maalfoere_form_belegg b
   using zyl_leks_brimlex.hp_maalfoere_form f, zyl_leks_brimlex.hp_maalfoere_underkategori u, zyl_leks_brimlex.hp_maalfoere m
   where b.del_id = f.mf_form_id::text and f.mf_ukat_id = u.mf_ukat_id and u.mf_id = m.mf_id
     and m.artikkel_id = any (artiklar);
  delete from zyl_leks_brimlex.hp_maalfoere_belegg b
   using zyl_leks_brimlex.hp_maalfoere_kjelde k, zyl_leks_brimlex.hp_maalfoere_form f,
         zyl_leks_brimlex.hp_maalfoere_underkategori u, zyl_leks_brimlex.hp_maalfoere m
   where b.del_id = k.mf_kjelde_id::text and k.mf_form_id = f.mf_form_id and f.mf_ukat_id = u.mf_ukat_id
     and u.mf_id = m.mf_id and m.artikkel_id = any (artiklar);
  delete from zyl_leks_brimlex.hp_etymologi_spraak_belegg b using zyl_leks_brimlex.hp_etymologi_spraak p
   where b.del_id = p.es_id::text and p.artikkel_id = any (artiklar);
  delete from zyl_leks_brimlex.hp_etymologi_litt_belegg b using zyl_leks_brimlex.hp_etymologi_litteratur p
   where b.del_id = p.el_id::text and p.artikkel_id = any (artiklar);
end $$;

-- Locks what deleting the articles changes, until frist: each article's row as the
-- header's edit holds it, its blocks with the lists below them, and the row as rows that
-- refer to it hold it.
create or replace function rediger.laas_artiklar(artiklar bigint[], frist timestamptz) returns void
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  a bigint;
begin
  foreach a in array coalesce((select pg_catalog.array_agg(distinct x order by x)
                                 from pg_catalog.unnest(laas_artiklar.artiklar) x where x is not null), '{}') loop
    perform rediger.laas_artikkelrad(a, true, frist);
    perform rediger.laas_blokklister(array(select d.definisjon_id from zyl_leks_brimlex.definisjonsdel d
                                            where d.artikkel_id = a), frist);
    perform rediger.laas_rader('definisjonsdel', 'definisjon_id',
                               array(select d.definisjon_id from zyl_leks_brimlex.definisjonsdel d
                                      where d.artikkel_id = a), a, frist);
    perform rediger.laas_rader('artikkel', 'artikkel_id', array[a], a, frist);
  end loop;
end $$;

-- Deletes articles with all below them; a lemma no other article links then goes too.
-- Every wait ends at frist and names the article (the first one) and its holder.
drop function if exists rediger.slett_artiklar(bigint[]);
create or replace function rediger.slett_artiklar(artiklar bigint[], frist timestamptz) returns void
language plpgsql security definer
set search_path = pg_catalog, pg_temp
set lock_timeout = '0' as $$
declare
  blokker bigint[];
  tal bigint;
  lemmaer bigint[];
begin
  perform rediger.laas_artiklar(artiklar, frist);
  select pg_catalog.array_agg(d.definisjon_id) into blokker
    from zyl_leks_brimlex.definisjonsdel d where d.artikkel_id = any (artiklar);
  tal := rediger.tilvisingar_utanfraa(artiklar, coalesce(blokker, '{}'));
  if tal > 0 then
    raise exception 'Kan ikkje slette: % tilvisingar peikar hit', tal;
  end if;
  select pg_catalog.array_agg(distinct al.lemma_id) into lemmaer
    from zyl_leks_brimlex.artikkel_lemma al where al.artikkel_id = any (artiklar);
  perform rediger.vent_innan(frist);
  begin
    perform rediger.slett_hp_belegg(artiklar);
    delete from zyl_leks_brimlex.artikkel a where a.artikkel_id = any (artiklar);
    delete from zyl_leks_brimlex.lemma l
     where l.lemma_id = any (coalesce(lemmaer, '{}'))
       and not exists (select 1 from zyl_leks_brimlex.artikkel_lemma al where al.lemma_id = l.lemma_id);
  exception when lock_not_available then
    perform rediger.nekt_laast(artiklar[1], null);
  end;
end $$;

-- The deletes wait at most the session's lock_timeout, all their waits together.
create or replace function rediger.slett_artikkel(artikkel_id bigint) returns void
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  frist timestamptz := rediger.laas_frist();
begin
  if not exists (select 1 from zyl_leks_brimlex.artikkel a where a.artikkel_id = slett_artikkel.artikkel_id) then
    raise exception 'Finn ikkje artikkel %', slett_artikkel.artikkel_id;
  end if;
  perform rediger.krev_endre_artikkel(slett_artikkel.artikkel_id);
  perform rediger.slett_artiklar(array(select rediger.artiklar_under(slett_artikkel.artikkel_id)), frist);
end $$;

create or replace function rediger.slett_underartikkel(artikkel_id bigint) returns void
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  frist timestamptz := rediger.laas_frist();
  eigar bigint;
begin
  select d.artikkel_id into eigar
    from zyl_leks_brimlex.underartikkel u
    join zyl_leks_brimlex.definisjonsdel d on d.definisjon_id = u.definisjon_id
   where u.artikkel_id = slett_underartikkel.artikkel_id;
  if not found then
    raise exception 'Finn ikkje underoppslag %', slett_underartikkel.artikkel_id;
  end if;
  perform rediger.krev_endre_artikkel(eigar);
  perform rediger.slett_artiklar(array(select rediger.artiklar_under(slett_underartikkel.artikkel_id)), frist);
end $$;

-- A sense block below the root with everything below it (texts, sub-senses, sub-entries);
-- its siblings are numbered again without the gap.
create or replace function rediger.slett_tydingsbolk(definisjon_id text) returns void
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  frist timestamptz := rediger.laas_frist();
  tidlegare text := pg_catalog.current_setting('lock_timeout');
  blokk_id bigint := rediger.tal_id(slett_tydingsbolk.definisjon_id, 'tydingsbolk-id');
  f zyl_leks_brimlex.definisjonsdel;
  blokker bigint[];
  underartiklar bigint[];
  tal bigint;
begin
  select * into f from zyl_leks_brimlex.definisjonsdel d where d.definisjon_id = blokk_id;
  if not found then
    raise exception 'Finn ikkje tydingsbolk %', blokk_id;
  end if;
  perform rediger.krev_endre_artikkel(f.artikkel_id);
  if f.type = 'ROT' then
    raise exception 'Rotbolken kan ikkje slettast';
  end if;
  -- The siblings numbered anew, and the blocks below it, which go with it.
  perform rediger.laas_liste('definisjonsdel', f.forelder_definisjon, frist);
  perform rediger.laas_bolkliste(f.forelder_definisjon, frist,
    blokk_id || rediger.omnummererte('definisjonsdel', 'forelder_definisjon', f.forelder_definisjon::text,
                                     'definisjon_id', null, null, blokk_id));
  with recursive b(id) as (
    select blokk_id
    union
    select d.definisjon_id from b join zyl_leks_brimlex.definisjonsdel d on d.forelder_definisjon = b.id)
  select pg_catalog.array_agg(id) into blokker from b;
  perform rediger.laas_blokklister(blokker, frist);
  perform rediger.laas_rader('definisjonsdel', 'definisjon_id', blokker, f.artikkel_id, frist);
  if not exists (select 1 from zyl_leks_brimlex.definisjonsdel d where d.definisjon_id = blokk_id) then
    raise exception 'Finn ikkje tydingsbolk %', blokk_id;
  end if;
  select pg_catalog.array_agg(x) into underartiklar
    from zyl_leks_brimlex.underartikkel u, rediger.artiklar_under(u.artikkel_id) x
   where u.definisjon_id = any (blokker);
  -- References from the rest of the article count as outside ones too.
  select pg_catalog.count(*) into tal
    from (select k.ref_tabell_id, k.ref_objekt, d.definisjon_id as blokk, d.artikkel_id as eigar
            from zyl_leks_brimlex.def_tyding_kryssref k
            join zyl_leks_brimlex.tyding t on t.tyding_id = k.tyding_id
            join zyl_leks_brimlex.definisjonsdel d on d.definisjon_id = t.definisjon_id
          union all
          select k.ref_tabell_id, k.ref_objekt, d.definisjon_id, d.artikkel_id
            from zyl_leks_brimlex.def_samansetting_kryssref k
            join zyl_leks_brimlex.def_samansettingsrekkje r on r.rekkje_id = k.rekkje_id
            join zyl_leks_brimlex.definisjonsdel d on d.definisjon_id = r.definisjon_id
          union all
          select b.ref_tabell_id, b.ref_objekt, d.definisjon_id, d.artikkel_id
            from zyl_leks_brimlex.def_tyding_belegg b
            join zyl_leks_brimlex.tyding t on t.tyding_id = b.tyding_id
            join zyl_leks_brimlex.definisjonsdel d on d.definisjon_id = t.definisjon_id
          union all
          select e.ref_tabell_id, e.ref_objekt, null, e.artikkel_id from zyl_leks_brimlex.hp_etymologi_tilvising e) h
    join zyl_metadata.skjema__tabell m on m.tabell_id = h.ref_tabell_id and m.skjema = 'ZYL_LEKS_BRIMLEX'
   where ((m.navn = 'V_DEFINISJONSDEL' and h.ref_objekt = any (blokker::text[]))
          or (m.navn = 'V_ARTIKKEL' and h.ref_objekt = any (coalesce(underartiklar, '{}')::text[])))
     and not (h.blokk = any (blokker) or h.eigar = any (coalesce(underartiklar, '{}')));
  if tal > 0 then
    raise exception 'Kan ikkje slette: % tilvisingar peikar hit', tal;
  end if;
  if underartiklar is not null then
    perform rediger.slett_artiklar(underartiklar, frist);
  end if;
  perform rediger.vent_innan(frist);
  begin
    delete from zyl_leks_brimlex.definisjonsdel d where d.definisjon_id = blokk_id;
    perform rediger.nummerer_liste('definisjonsdel', 'forelder_definisjon', f.forelder_definisjon::text,
                                   'definisjon_id', null, null);
  exception when lock_not_available then
    perform rediger.nekt_laast(f.artikkel_id, null);
  end;
  perform rediger.vent_slutt(tidlegare);
end $$;

-- Texts of a sense block, last in its list, numbered under the list's lock.
create or replace function rediger.ny_tekst_i_bolk(definisjon_id text, tekst text, er_sitat integer) returns bigint
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  frist timestamptz := rediger.laas_frist();
  blokk_id bigint := rediger.tal_id(ny_tekst_i_bolk.definisjon_id, 'tydingsbolk-id');
  art bigint;
  ny_id bigint;
begin
  select d.artikkel_id into art from zyl_leks_brimlex.definisjonsdel d
   where d.definisjon_id = blokk_id and d.type <> 'ROT';
  if not found then
    raise exception 'Finn ikkje tydingsbolk %', blokk_id;
  end if;
  perform rediger.krev_endre_artikkel(art);
  if pg_catalog.btrim(coalesce(ny_tekst_i_bolk.tekst, '')) = '' then
    raise exception 'Teksten kan ikkje vere tom';
  end if;
  perform rediger.blokk_for_nytt_barn(blokk_id, 'tyding', frist);
  ny_id := pg_catalog.nextval('zyl_leks_brimlex.seq_tyding_id');
  insert into zyl_leks_brimlex.tyding (tyding_id, definisjon_id, tydingstekst, rekkefolge, er_sitat)
  select ny_id, blokk_id, ny_tekst_i_bolk.tekst, coalesce(pg_catalog.max(t.rekkefolge), 0) + 1, ny_tekst_i_bolk.er_sitat
    from zyl_leks_brimlex.tyding t where t.definisjon_id = blokk_id;
  return ny_id;
end $$;

create or replace function rediger.ny_tydingstekst(definisjon_id text, tekst text) returns bigint
language sql security definer
set search_path = pg_catalog, pg_temp as $$
  select rediger.ny_tekst_i_bolk(ny_tydingstekst.definisjon_id, ny_tydingstekst.tekst, 0)
$$;

create or replace function rediger.ny_doemetekst(definisjon_id text, tekst text) returns bigint
language sql security definer
set search_path = pg_catalog, pg_temp as $$
  select rediger.ny_tekst_i_bolk(ny_doemetekst.definisjon_id, ny_doemetekst.tekst, 1)
$$;

-- Rows of the bracket part, last in their lists.
create or replace function rediger.ikkje_tom(tekst text) returns void
language plpgsql immutable
set search_path = pg_catalog, pg_temp as $$
begin
  if pg_catalog.btrim(coalesce(ikkje_tom.tekst, '')) = '' then
    raise exception 'Teksten kan ikkje vere tom';
  end if;
end $$;

create or replace function rediger.ny_hp_uttale(artikkel_id text, uttale text) returns bigint
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  art bigint := rediger.tal_id(ny_hp_uttale.artikkel_id, 'artikkel-id');
  ny_id bigint;
begin
  perform rediger.krev_endre_artikkel(art);
  perform rediger.ikkje_tom(ny_hp_uttale.uttale);
  ny_id := pg_catalog.nextval('zyl_leks_brimlex.seq_hp_uttale_id');
  insert into zyl_leks_brimlex.hp_uttale (utt_id, artikkel_id, uttale, rekkefolge)
  select ny_id, art, ny_hp_uttale.uttale, coalesce(pg_catalog.max(p.rekkefolge), 0) + 1
    from zyl_leks_brimlex.hp_uttale p where p.artikkel_id = art;
  return ny_id;
end $$;

create or replace function rediger.ny_hp_malfoere(artikkel_id text, innleiingstekst text) returns bigint
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  art bigint := rediger.tal_id(ny_hp_malfoere.artikkel_id, 'artikkel-id');
  ny_id bigint;
begin
  perform rediger.krev_endre_artikkel(art);
  ny_id := pg_catalog.nextval('zyl_leks_brimlex.seq_hp_maalfoere_id');
  insert into zyl_leks_brimlex.hp_maalfoere (mf_id, artikkel_id, innleiingstekst, rekkefolge)
  select ny_id, art, ny_hp_malfoere.innleiingstekst, coalesce(pg_catalog.max(p.rekkefolge), 0) + 1
    from zyl_leks_brimlex.hp_maalfoere p where p.artikkel_id = art;
  return ny_id;
end $$;

create or replace function rediger.ny_hp_mf_ukat(mf_id text, underkategori text) returns bigint
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  forelder bigint := rediger.tal_id(ny_hp_mf_ukat.mf_id, 'målføre-id');
  art bigint;
  ny_id bigint;
begin
  select m.artikkel_id into art from zyl_leks_brimlex.hp_maalfoere m where m.mf_id = forelder;
  perform rediger.krev_endre_artikkel(art);
  ny_id := pg_catalog.nextval('zyl_leks_brimlex.seq_hp_mf_ukatid');
  insert into zyl_leks_brimlex.hp_maalfoere_underkategori (mf_ukat_id, mf_id, underkategori, rekkefolge)
  select ny_id, forelder, ny_hp_mf_ukat.underkategori, coalesce(pg_catalog.max(p.rekkefolge), 0) + 1
    from zyl_leks_brimlex.hp_maalfoere_underkategori p where p.mf_id = forelder;
  return ny_id;
end $$;

create or replace function rediger.ny_hp_mf_form(mf_ukat_id text, form text) returns bigint
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  forelder bigint := rediger.tal_id(ny_hp_mf_form.mf_ukat_id, 'underkategori-id');
  art bigint;
  ny_id bigint;
begin
  select m.artikkel_id into art
    from zyl_leks_brimlex.hp_maalfoere_underkategori u join zyl_leks_brimlex.hp_maalfoere m on m.mf_id = u.mf_id
   where u.mf_ukat_id = forelder;
  perform rediger.krev_endre_artikkel(art);
  perform rediger.ikkje_tom(ny_hp_mf_form.form);
  ny_id := pg_catalog.nextval('zyl_leks_brimlex.seq_hp_mf_formid');
  insert into zyl_leks_brimlex.hp_maalfoere_form (mf_form_id, mf_ukat_id, form, rekkefolge)
  select ny_id, forelder, ny_hp_mf_form.form, coalesce(pg_catalog.max(p.rekkefolge), 0) + 1
    from zyl_leks_brimlex.hp_maalfoere_form p where p.mf_ukat_id = forelder;
  return ny_id;
end $$;

create or replace function rediger.ny_hp_skriftform(artikkel_id text, innleiingstekst text) returns bigint
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  art bigint := rediger.tal_id(ny_hp_skriftform.artikkel_id, 'artikkel-id');
  ny_id bigint;
begin
  perform rediger.krev_endre_artikkel(art);
  ny_id := pg_catalog.nextval('zyl_leks_brimlex.seq_hp_skriftform_id');
  insert into zyl_leks_brimlex.hp_skriftform (sf_id, artikkel_id, innleiingstekst, rekkefolge)
  select ny_id, art, ny_hp_skriftform.innleiingstekst, coalesce(pg_catalog.max(p.rekkefolge), 0) + 1
    from zyl_leks_brimlex.hp_skriftform p where p.artikkel_id = art;
  return ny_id;
end $$;

create or replace function rediger.ny_hp_skriftform_form(sf_id text, skriftform text) returns bigint
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  forelder bigint := rediger.tal_id(ny_hp_skriftform_form.sf_id, 'skriftform-id');
  art bigint;
  ny_id bigint;
begin
  select s.artikkel_id into art from zyl_leks_brimlex.hp_skriftform s where s.sf_id = forelder;
  perform rediger.krev_endre_artikkel(art);
  perform rediger.ikkje_tom(ny_hp_skriftform_form.skriftform);
  ny_id := pg_catalog.nextval('zyl_leks_brimlex.seq_hp_skriftform_form_id');
  insert into zyl_leks_brimlex.hp_skriftform_form (sf_form_id, sf_id, skriftform, rekkefolge)
  select ny_id, forelder, ny_hp_skriftform_form.skriftform, coalesce(pg_catalog.max(p.rekkefolge), 0) + 1
    from zyl_leks_brimlex.hp_skriftform_form p where p.sf_id = forelder;
  return ny_id;
end $$;

-- The article a row of the bracket part belongs to, by the kind of its attestations.
create or replace function rediger.hp_del_artikkel(kind text, del_id bigint) returns bigint
language sql stable security definer
set search_path = pg_catalog, pg_temp as $$
  select case kind
    when 'hp_uttale_belegg' then (select p.artikkel_id from zyl_leks_brimlex.hp_uttale p where p.utt_id = del_id)
    when 'hp_eldre_kjelde_belegg' then
      (select p.artikkel_id from zyl_leks_brimlex.hp_eldre_kjelde p where p.ek_id = del_id)
    when 'hp_skriftform_form_belegg' then
      (select s.artikkel_id from zyl_leks_brimlex.hp_skriftform_form f
         join zyl_leks_brimlex.hp_skriftform s on s.sf_id = f.sf_id where f.sf_form_id = del_id)
    when 'hp_skriftform_belegg' then
      (select s.artikkel_id from zyl_leks_brimlex.hp_skriftform_kjelde k
         join zyl_leks_brimlex.hp_skriftform_form f on f.sf_form_id = k.sf_form_id
         join zyl_leks_brimlex.hp_skriftform s on s.sf_id = f.sf_id where k.sf_kjelde_id = del_id)
    when 'hp_maalfoere_form_belegg' then
      (select m.artikkel_id from zyl_leks_brimlex.hp_maalfoere_form f
         join zyl_leks_brimlex.hp_maalfoere_underkategori u on u.mf_ukat_id = f.mf_ukat_id
         join zyl_leks_brimlex.hp_maalfoere m on m.mf_id = u.mf_id where f.mf_form_id = del_id)
    when 'hp_maalfoere_belegg' then
      (select m.artikkel_id from zyl_leks_brimlex.hp_maalfoere_kjelde k
         join zyl_leks_brimlex.hp_maalfoere_form f on f.mf_form_id = k.mf_form_id
         join zyl_leks_brimlex.hp_maalfoere_underkategori u on u.mf_ukat_id = f.mf_ukat_id
         join zyl_leks_brimlex.hp_maalfoere m on m.mf_id = u.mf_id where k.mf_kjelde_id = del_id)
    when 'hp_etymologi_spraak_belegg' then
      (select p.artikkel_id from zyl_leks_brimlex.hp_etymologi_spraak p where p.es_id = del_id)
    when 'hp_etymologi_litt_belegg' then
      (select p.artikkel_id from zyl_leks_brimlex.hp_etymologi_litteratur p where p.el_id = del_id)
  end
$$;

-- An attestation of a bracket-part row, last in its list; -1 and no row when the kind
-- may not point at the table. A repeat is refused by the key (23505).
create or replace function rediger.ny_hp_belegg(kind text, id text, ref_tabell_id bigint, ref_objekt text)
returns bigint
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  del bigint := rediger.tal_id(ny_hp_belegg.id, 'id');
  ny_id bigint;
begin
  if ny_hp_belegg.ref_tabell_id is null
     or pg_catalog.strpos(referanse.tabell_stotter(kind), '#' || ny_hp_belegg.ref_tabell_id || '#') = 0 then
    return -1;
  end if;
  perform rediger.krev_endre_artikkel(rediger.hp_del_artikkel(kind, del));
  ny_id := pg_catalog.nextval('zyl_leks_brimlex.seq_belegg_refid');
  execute pg_catalog.format(
    'insert into zyl_leks_brimlex.%1$I (ref_id, del_id, rekkefolge, ref_tabell_id, ref_objekt) '
    'select $1, $2, coalesce(pg_catalog.max(b.rekkefolge), 0) + 1, $3, $4 from zyl_leks_brimlex.%1$I b where b.del_id = $2',
    kind) using ny_id, del::text, ny_hp_belegg.ref_tabell_id, ny_hp_belegg.ref_objekt;
  return ny_id;
end $$;

do $$
declare
  f record;
begin
  for f in
    select * from (values
      ('ref_hp_uttale_belegg_ny', 'hp_uttale_belegg'),
      ('ref_hp_skriftform_form_ny', 'hp_skriftform_form_belegg'),
      ('ref_hp_skriftform_ny', 'hp_skriftform_belegg'),
      ('ref_hp_maalfoere_form_ny', 'hp_maalfoere_form_belegg'),
      ('ref_hp_maalfoere_ny', 'hp_maalfoere_belegg'),
      ('ref_hp_etymologi_spraak_ny', 'hp_etymologi_spraak_belegg'),
      ('ref_hp_etymologi_litt_ny', 'hp_etymologi_litt_belegg'),
      ('ref_hp_eldre_kjelde_ny', 'hp_eldre_kjelde_belegg')) v(fn, kind)
  loop
    execute pg_catalog.format($f$
      create or replace function rediger.%1$I(id text, ref_tabell_id bigint, ref_objekt text) returns bigint
      language sql security definer
      set search_path = pg_catalog, pg_temp as $b$
        select rediger.ny_hp_belegg(%2$L, id, ref_tabell_id, ref_objekt)
      $b$
    $f$, f.fn, f.kind);
    execute pg_catalog.format('revoke execute on function rediger.%I(text, bigint, text) from public', f.fn);
    execute pg_catalog.format('grant execute on function rediger.%I(text, bigint, text) to zylr_brimlex', f.fn);
  end loop;
end $$;

revoke execute on function rediger.tal_id(text, text), rediger.krev_endre_artikkel(bigint),
  rediger.kan_ha_tydingsbolk(bigint, text, bigint), rediger.kan_ha_underoppslag(bigint),
  rediger.ny_tydingsbolk(text, text), rediger.ny_underartikkel(text, text, bigint, bigint),
  rediger.artiklar_under(bigint), rediger.tilvisingar_utanfraa(bigint[], bigint[]),
  rediger.slett_hp_belegg(bigint[]), rediger.laas_artiklar(bigint[], timestamptz),
  rediger.slett_artiklar(bigint[], timestamptz), rediger.slett_artikkel(bigint),
  rediger.blokk_for_nytt_barn(bigint, text, timestamptz),
  rediger.slett_underartikkel(bigint), rediger.slett_tydingsbolk(text), rediger.ny_tekst_i_bolk(text, text, integer),
  rediger.ny_tydingstekst(text, text), rediger.ny_doemetekst(text, text), rediger.ikkje_tom(text),
  rediger.ny_hp_uttale(text, text), rediger.ny_hp_malfoere(text, text), rediger.ny_hp_mf_ukat(text, text),
  rediger.ny_hp_mf_form(text, text), rediger.ny_hp_skriftform(text, text), rediger.ny_hp_skriftform_form(text, text),
  rediger.hp_del_artikkel(text, bigint), rediger.ny_hp_belegg(text, text, bigint, text)
  from public;
grant execute on function rediger.ny_tydingsbolk(text, text), rediger.ny_underartikkel(text, text, bigint, bigint),
  rediger.slett_artikkel(bigint), rediger.slett_underartikkel(bigint), rediger.slett_tydingsbolk(text),
  rediger.ny_tydingstekst(text, text), rediger.ny_doemetekst(text, text),
  rediger.ny_hp_uttale(text, text), rediger.ny_hp_malfoere(text, text), rediger.ny_hp_mf_ukat(text, text),
  rediger.ny_hp_mf_form(text, text), rediger.ny_hp_skriftform(text, text), rediger.ny_hp_skriftform_form(text, text)
  to zylr_brimlex;
