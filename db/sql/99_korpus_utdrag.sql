-- Excerpts the dictionary cites as attestations stay: every kind of reference that may
-- point at excerpts is asked before one goes.

create or replace function zyl_leks_korpus.utdrag_brukt() returns trigger
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
declare
  kind text;
  brukt boolean;
begin
  for kind in select s.kind from zyl_leks_brimlex.referanse_stotte s where s.tabell_id = 1500 order by s.kind loop
    execute pg_catalog.format(
      'select exists (select 1 from zyl_leks_brimlex.%I r where r.ref_tabell_id = 1500 and r.ref_objekt = $1)', kind)
      into brukt using old.id::text;
    if brukt then
      raise exception 'Korpusutdraget er brukt som belegg og kan ikkje slettast'
        using errcode = 'foreign_key_violation', detail = 'utdrag ' || old.id || ', ' || kind;
    end if;
  end loop;
  return old;
end $$;

create or replace trigger utdrag_brukt
  before delete on zyl_leks_korpus.excerpta
  for each row execute function zyl_leks_korpus.utdrag_brukt();

revoke execute on function zyl_leks_korpus.utdrag_brukt() from public;
