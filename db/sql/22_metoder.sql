-- The generic operations on reference tables.

create schema if not exists metoder;

-- Merges the rows p_kilde_ids ("#"-separated) of a table into the row p_destinasjon_id:
-- every reference the metadata knows (a non-ignored foreign key to the table whose one
-- field pair ends in the table's key field) is moved to the destination, then the
-- sources are deleted. The destination is never among the sources, or the row every
-- reference was just moved to would be deleted. References the metadata does not know
-- make the delete fail with the database's own error. The caller commits.
--
-- Names from the metadata are folded to lower case, as the client's unquoted names are,
-- and quoted as identifiers; ids go in as literals.
create or replace function metoder.merge_entities(p_skjema text, p_tabell_id numeric,
                                                  p_kilde_ids text, p_destinasjon_id text)
returns void
language plpgsql
set search_path = pg_catalog
as $$
declare
  v_key_field text;
  v_table_name text;
  v_sources text;
  v_ref record;
begin
  select lower(nullif(btrim(t.primaer_nokkel_felt), '')),
         lower(substr(t.navn, strpos(t.navn, '.') + 1))
    into v_key_field, v_table_name
    from zyl_metadata.skjema__tabell t
   where t.tabell_id = p_tabell_id;
  if not found then
    raise exception 'Ukjent tabell-id: %', p_tabell_id using errcode = 'P0002';
  end if;
  if v_key_field is null then
    raise exception 'Tabellen med id % har ingen primærnøkkel', p_tabell_id;
  end if;

  select string_agg(quote_literal(btrim(s)), ',')
    into v_sources
    from unnest(string_to_array(coalesce(p_kilde_ids, ''), '#')) s
   where btrim(s) <> ''
     and btrim(s) is distinct from btrim(p_destinasjon_id);
  if v_sources is null then
    return;
  end if;

  for v_ref in
    select lower(coalesce(nullif(btrim(f.skjema), ''),
                          case when strpos(f.navn, '.') > 0 then split_part(f.navn, '.', 1) end,
                          p_skjema)) as schema_name,
           lower(substr(f.navn, strpos(f.navn, '.') + 1)) as table_name,
           lower(pair[1]) as field_name
      from zyl_metadata.skjema__fremmed_nokkel k
      join zyl_metadata.skjema__tabell f on f.tabell_id = k.fra_tabell_id
      cross join lateral
           (select string_to_array(rtrim(coalesce(k.felt_par, ''), '#'), '#') as pair) p
     where k.til_tabell_id = p_tabell_id
       and coalesce(k.ignorer, '0') <> '1'
       and cardinality(pair) = 2
       and lower(pair[2]) = v_key_field
     order by k.nokkel_id
  loop
    execute format('update %I.%I set %I = %L where %I in (%s)',
                   v_ref.schema_name, v_ref.table_name, v_ref.field_name,
                   p_destinasjon_id, v_ref.field_name, v_sources);
  end loop;

  execute format('delete from %I.%I where %I in (%s)',
                 lower(p_skjema), v_table_name, v_key_field, v_sources);
end $$;

grant usage on schema metoder to zyl_brukar;
grant execute on function metoder.merge_entities(text, numeric, text, text) to zyl_brukar;
