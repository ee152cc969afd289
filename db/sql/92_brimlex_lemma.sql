-- The headword section of an article: linking and unlinking its lemmas, and the section
-- as XML for the editor's preview. Nothing here commits: the editor's transaction does.

create schema if not exists xml;

-- Links a lemma to an article, creating the lemma when its id is new (an existing lemma is
-- only linked). A null rekkefolge links it last; a given one places it there and moves the
-- links at or after it one on. Returns the rowid of the lemma's v_lemma row as text.
create or replace function rediger.ny_kopling_artikkel_lemma(
  artikkel_id text, rekkefolge bigint, lemma_id bigint, ord text, homografnr bigint,
  vokalparentes text, leddanalyse text)
returns text
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  art bigint;
  plass bigint := ny_kopling_artikkel_lemma.rekkefolge;
  rad bigint;
begin
  begin
    art := ny_kopling_artikkel_lemma.artikkel_id::bigint;
  exception when invalid_text_representation or numeric_value_out_of_range then
    raise exception 'Ugyldig artikkel-id: %', ny_kopling_artikkel_lemma.artikkel_id;
  end;
  if not exists (select 1 from zyl_leks_brimlex.artikkel a where a.artikkel_id = art) then
    raise exception 'Finst ingen artikkel med id %', art;
  end if;
  if ny_kopling_artikkel_lemma.lemma_id is null then
    raise exception 'Lemma-id manglar';
  end if;
  if exists (select 1 from zyl_leks_brimlex.artikkel_lemma al
              where al.artikkel_id = art and al.lemma_id = ny_kopling_artikkel_lemma.lemma_id) then
    raise exception 'Lemma % er alt kopla til artikkel %', ny_kopling_artikkel_lemma.lemma_id, art;
  end if;
  select l.rowid into rad from zyl_leks_brimlex.lemma l
   where l.lemma_id = ny_kopling_artikkel_lemma.lemma_id;
  if rad is null then
    if coalesce(ny_kopling_artikkel_lemma.ord, '') = '' then
      raise exception 'Eit nytt lemma må ha oppslagsord';
    end if;
    insert into zyl_leks_brimlex.lemma (lemma_id, ord, homografnr, vokalparentes, leddanalyse)
    values (ny_kopling_artikkel_lemma.lemma_id, ny_kopling_artikkel_lemma.ord,
            coalesce(ny_kopling_artikkel_lemma.homografnr, 0), ny_kopling_artikkel_lemma.vokalparentes,
            ny_kopling_artikkel_lemma.leddanalyse)
    returning rowid into rad;
  end if;
  if plass is null then
    select coalesce(max(al.rekkefolge), 0) + 1 into plass
      from zyl_leks_brimlex.artikkel_lemma al where al.artikkel_id = art;
  else
    update zyl_leks_brimlex.artikkel_lemma al set rekkefolge = al.rekkefolge + 1
     where al.artikkel_id = art and al.rekkefolge >= plass;
  end if;
  insert into zyl_leks_brimlex.artikkel_lemma (artikkel_id, lemma_id, rekkefolge)
  values (art, ny_kopling_artikkel_lemma.lemma_id, plass);
  return rad::text;
end $$;

-- Removes a lemma's link to an article and numbers the article's remaining links again from
-- 1. A lemma no article links any more goes, with its grammar, inflections and
-- meta-dictionary links.
create or replace function rediger.slett_kopling_artikkel_lemma(artikkel_id text, lemma_id bigint)
returns void
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  art bigint;
begin
  begin
    art := slett_kopling_artikkel_lemma.artikkel_id::bigint;
  exception when invalid_text_representation or numeric_value_out_of_range then
    raise exception 'Ugyldig artikkel-id: %', slett_kopling_artikkel_lemma.artikkel_id;
  end;
  delete from zyl_leks_brimlex.artikkel_lemma al
   where al.artikkel_id = art and al.lemma_id = slett_kopling_artikkel_lemma.lemma_id;
  if not found then
    raise exception 'Lemma % er ikkje kopla til artikkel %', slett_kopling_artikkel_lemma.lemma_id, art;
  end if;
  update zyl_leks_brimlex.artikkel_lemma al set rekkefolge = n.nr
    from (select x.lemma_id, row_number() over (order by x.rekkefolge, x.lemma_id) as nr
            from zyl_leks_brimlex.artikkel_lemma x where x.artikkel_id = art) n
   where al.artikkel_id = art and al.lemma_id = n.lemma_id and al.rekkefolge is distinct from n.nr;
  if not exists (select 1 from zyl_leks_brimlex.artikkel_lemma al
                  where al.lemma_id = slett_kopling_artikkel_lemma.lemma_id) then
    delete from zyl_leks_brimlex.lemma l where l.lemma_id = slett_kopling_artikkel_lemma.lemma_id;
  end if;
end $$;

-- The article's headword section as XML. Every text is escaped except the character
-- references in it ("&name;", "&#229;"), which stay as written for the client to replace.
create or replace function xml.oppslag2xml(artikkel_id bigint) returns text
language sql stable security definer
set search_path = pg_catalog, pg_temp as $$
  select case when a.artikkel_id is null then '<oppslag/>' else
    regexp_replace(
      xmlelement(name oppslag,
        (select xmlelement(name innleiing, u.innleiing)
           from zyl_leks_brimlex.underartikkel u where u.artikkel_id = a.artikkel_id),
        (select xmlagg(
                  xmlelement(name lemma,
                    xmlelement(name ord, l.ord),
                    xmlelement(name homografnr, l.homografnr),
                    xmlelement(name vokalparentes, l.vokalparentes),
                    xmlelement(name leddanalyse, l.leddanalyse),
                    (select xmlagg(
                              xmlelement(name grammatikk,
                                xmlelement(name ordklasse, g.ordklasse),
                                xmlelement(name tilstand, g.tilstand),
                                (select xmlagg(
                                          xmlelement(name boying,
                                            xmlelement(name paradigmegruppe, b.paradigmegruppe),
                                            xmlelement(name paradigmenummer, b.paradigmenummer),
                                            xmlelement(name tilstand, b.tilstand),
                                            xmlelement(name trykk_tilstand, b.trykk_tilstand),
                                            xmlelement(name trykk_boyingsform, b.trykk_boyingsform),
                                            xmlelement(name form, b.boyingsform),
                                            xmlelement(name ref_tittel, b.ref_tittel))
                                          order by b.paradigmenummer, ot.rekkefolge, b.tilstand)
                                   from zyl_leks_brimlex.v_boyingsform b
                                   left join zyl_leks_brimlex.ordklasse_tilstand ot
                                     on ot.ordklasse = b.ordklasse and ot.tilstand = b.tilstand
                                  where b.lemma_id = g.lemma_id and b.grm_nr = g.grm_nr))
                              order by g.rekkefolge, g.grm_nr)
                       from zyl_leks_brimlex.grammatikk g where g.lemma_id = l.lemma_id))
                  order by al.rekkefolge, al.lemma_id)
           from zyl_leks_brimlex.artikkel_lemma al
           join zyl_leks_brimlex.lemma l on l.lemma_id = al.lemma_id
          where al.artikkel_id = a.artikkel_id))::text,
      '&amp;([A-Za-z][A-Za-z0-9._-]*|#[0-9]+|#[xX][0-9A-Fa-f]+);', '&\1;', 'g')
  end
    from (select oppslag2xml.artikkel_id) k
    left join zyl_leks_brimlex.artikkel a on a.artikkel_id = k.artikkel_id
$$;

revoke execute on function rediger.ny_kopling_artikkel_lemma(text, bigint, bigint, text, bigint, text, text),
  rediger.slett_kopling_artikkel_lemma(text, bigint), xml.oppslag2xml(bigint) from public;
grant usage on schema xml to zylr_brimlex;
grant execute on function rediger.ny_kopling_artikkel_lemma(text, bigint, bigint, text, bigint, text, text),
  rediger.slett_kopling_artikkel_lemma(text, bigint), xml.oppslag2xml(bigint) to zylr_brimlex;
