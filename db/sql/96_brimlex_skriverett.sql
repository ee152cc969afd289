-- Who writes what through the dictionary's views. The writing trigger of every view the
-- editor writes asks rediger.krev_rad first: a part of an article needs the right to
-- change its article before and after the change, a lemma and its parts that right on
-- every article linked to it, a comment its author, a receipt its recipient. The routines
-- write the base tables and check for themselves.

-- The article of a sense block.
create or replace function zyl_leks_brimlex.blokk_artikkel(definisjon_id bigint) returns bigint
language sql stable security definer
set search_path = pg_catalog, pg_temp as $$
  select d.artikkel_id from zyl_leks_brimlex.definisjonsdel d where d.definisjon_id = blokk_artikkel.definisjon_id
$$;

-- The articles a row of a base table belongs to, found through its parents: for a lemma
-- and its parts every article linked to it (none while it is not linked yet); else its
-- article, null when its parents reach none.
create or replace function zyl_leks_brimlex.rad_artiklar(tabell text, rad jsonb) returns bigint[]
language sql stable security definer
set search_path = pg_catalog, pg_temp as $$
  select case
    when rad is null then '{}'::bigint[]
    when tabell in ('lemma', 'grammatikk', 'boyingsform', 'lemma_metaordboka') then
      (select coalesce(pg_catalog.array_agg(al.artikkel_id), '{}') from zyl_leks_brimlex.artikkel_lemma al
        where al.lemma_id = (rad ->> 'lemma_id')::bigint)
    -- A sub-entry is its own article placed in a block of another.
    when tabell = 'underartikkel' then
      array[(rad ->> 'artikkel_id')::bigint, zyl_leks_brimlex.blokk_artikkel((rad ->> 'definisjon_id')::bigint)]
    when tabell like 'hp\_%\_belegg' then array[rediger.hp_del_artikkel(tabell, (rad ->> 'del_id')::bigint)]
    else array[case
      when tabell in ('tyding', 'def_samansettingsrekkje') then
        zyl_leks_brimlex.blokk_artikkel((rad ->> 'definisjon_id')::bigint)
      when tabell = 'def_samansetting_kryssref' then
        (select zyl_leks_brimlex.blokk_artikkel(r.definisjon_id) from zyl_leks_brimlex.def_samansettingsrekkje r
          where r.rekkje_id = (rad ->> 'rekkje_id')::bigint)
      when tabell in ('def_tyding_bruksmarkering', 'def_tyding_litteratur', 'def_tyding_stad', 'def_tyding_kryssref',
                      'def_tyding_belegg', 'def_tyding_litt_belegg', 'def_tyding_stad_belegg') then
        (select zyl_leks_brimlex.blokk_artikkel(t.definisjon_id) from zyl_leks_brimlex.tyding t
          where t.tyding_id = (rad ->> 'tyding_id')::bigint)
      when tabell = 'hp_skriftform_form' then
        (select s.artikkel_id from zyl_leks_brimlex.hp_skriftform s where s.sf_id = (rad ->> 'sf_id')::bigint)
      when tabell = 'hp_skriftform_kjelde' then
        (select s.artikkel_id from zyl_leks_brimlex.hp_skriftform_form f
           join zyl_leks_brimlex.hp_skriftform s on s.sf_id = f.sf_id
          where f.sf_form_id = (rad ->> 'sf_form_id')::bigint)
      when tabell = 'hp_maalfoere_underkategori' then
        (select m.artikkel_id from zyl_leks_brimlex.hp_maalfoere m where m.mf_id = (rad ->> 'mf_id')::bigint)
      when tabell = 'hp_maalfoere_form' then
        (select m.artikkel_id from zyl_leks_brimlex.hp_maalfoere_underkategori u
           join zyl_leks_brimlex.hp_maalfoere m on m.mf_id = u.mf_id
          where u.mf_ukat_id = (rad ->> 'mf_ukat_id')::bigint)
      when tabell = 'hp_maalfoere_kjelde' then
        (select m.artikkel_id from zyl_leks_brimlex.hp_maalfoere_form f
           join zyl_leks_brimlex.hp_maalfoere_underkategori u on u.mf_ukat_id = f.mf_ukat_id
           join zyl_leks_brimlex.hp_maalfoere m on m.mf_id = u.mf_id
          where f.mf_form_id = (rad ->> 'mf_form_id')::bigint)
      when tabell = 'sorterar_data' then
        (select s.artikkel_id from zyl_leks_brimlex.sorterar s where s.sorterar_id = (rad ->> 'sorterar_id')::bigint)
      when tabell = 'sorterar_tekst' then
        (select s.artikkel_id from zyl_leks_brimlex.sorterar_data d
           join zyl_leks_brimlex.sorterar s on s.sorterar_id = d.sorterar_id
          where d.ref_id = (rad ->> 'ref_id')::bigint)
      -- The article itself, its flags, sense blocks and bracket-part lists.
      else (rad ->> 'artikkel_id')::bigint
    end]
  end
$$;

-- Comments: any person writes a new one (its author comes from the server); only the
-- author changes or deletes it, adds or removes its recipients and sends it; a recipient
-- sets only his own receipt.
create or replace function rediger.krev_kommentar_rett(tabell text, gammal jsonb, ny jsonb) returns void
language plpgsql stable security definer
set search_path = pg_catalog, pg_temp as $$
declare
  person varchar := rediger.brukar_person();
  kommentar text := coalesce(gammal, ny) ->> 'kommentar_id';
  endra text[];
  forfattar boolean;
begin
  if tabell = 'artikkel_kommentar' then
    if gammal is null or gammal ->> 'person_id' is not distinct from person then
      return;
    end if;
  else
    select pg_catalog.array_agg(k) into endra
      from pg_catalog.jsonb_object_keys(coalesce(ny, gammal)) k
     where gammal -> k is distinct from ny -> k;
    forfattar := person is not null and not exists (
      select 1 from zyl_leks_brimlex.artikkel_kommentar c
       where c.kommentar_id in ((gammal ->> 'kommentar_id')::bigint, (ny ->> 'kommentar_id')::bigint)
         and c.person_id is distinct from person);
    if gammal is null or ny is null then
      if forfattar then
        return;
      end if;
    elsif 'kvitteringsdato' = any (endra) then
      if gammal ->> 'person_id' is not distinct from person and ny ->> 'person_id' is not distinct from person
         and (forfattar or endra <@ array['kvitteringsdato']) then
        return;
      end if;
    elsif forfattar or (endra is null and gammal ->> 'person_id' is not distinct from person) then
      return;
    end if;
  end if;
  raise exception 'Du kan ikkje endre kommentaren %', kommentar using errcode = '42501';
end $$;

-- Refuses a write through a view of the base table tabell (rows as jsonb, null for the
-- side an insert or delete lacks) that the caller may not make.
create or replace function rediger.krev_rad(tabell text, gammal jsonb, ny jsonb) returns void
language plpgsql volatile security definer
set search_path = pg_catalog, pg_temp as $$
declare
  a bigint;
begin
  if tabell in ('artikkel_kommentar', 'artikkel_kommentar_dist') then
    perform rediger.krev_kommentar_rett(tabell, gammal, ny);
    return;
  end if;
  for a in
    select distinct x from pg_catalog.unnest(zyl_leks_brimlex.rad_artiklar(tabell, gammal)
                                             || zyl_leks_brimlex.rad_artiklar(tabell, ny)) x
  loop
    if a is null then
      raise exception 'Rada høyrer ikkje til nokon artikkel' using errcode = '42501';
    end if;
    perform rediger.krev_endreleg(a);
  end loop;
  if tabell = 'artikkel' and gammal is not null and ny is not null
     and (gammal -> 'status_id' is distinct from ny -> 'status_id'
          or gammal -> 'redaktor_id' is distinct from ny -> 'redaktor_id') then
    raise exception 'Status og redaktør for artikkel % blir endra med sett_status og sett_redaktor', gammal ->> 'artikkel_id'
      using errcode = '42501';
  end if;
end $$;

revoke execute on function zyl_leks_brimlex.blokk_artikkel(bigint), zyl_leks_brimlex.rad_artiklar(text, jsonb),
  rediger.krev_kommentar_rett(text, jsonb, jsonb), rediger.krev_rad(text, jsonb, jsonb) from public;
