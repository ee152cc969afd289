-- The collectors who wrote the slips, and the page the common HTML viewer shows of one.
-- Read-only for the program: no write right on them.

create table if not exists zyl_leks_setlark.registrant (
  registrant_id integer primary key,
  personnamn varchar(200),
  adresse varchar(400),
  yrke varchar(200),
  kommentar varchar(4000),
  rowid bigint generated always as identity unique
);

create or replace view zyl_leks_setlark.v_registrant as
select registrant_id, personnamn, adresse, yrke, kommentar, rowid from zyl_leks_setlark.registrant;

grant select on zyl_leks_setlark.v_registrant to zyl_brukar;

-- Name, address, profession and comment; reads through the view with the caller's rights.
create or replace function zyl_objectpresentation.innsamlar(p_noekkel text, p_klient text) returns text
language plpgsql stable
set search_path = pg_catalog, pg_temp as $$
declare
  r record;
begin
  select v.personnamn, v.adresse, v.yrke, v.kommentar into r
    from zyl_leks_setlark.v_registrant v
   where v.registrant_id = p_noekkel::integer;
  if not found then
    return '<html><body><p>Objektet finnes ikke</p></body></html>';
  end if;
  return '<html><body><h2>' || zyl_objectpresentation.html(r.personnamn) || '</h2><table>'
         || '<tr><td>Adresse</td><td>' || zyl_objectpresentation.html(r.adresse) || '</td></tr>'
         || '<tr><td>Yrke</td><td>' || zyl_objectpresentation.html(r.yrke) || '</td></tr></table>'
         || '<p>' || zyl_objectpresentation.html(r.kommentar) || '</p></body></html>';
end;
$$;

grant execute on function zyl_objectpresentation.innsamlar(text, text) to zyl_brukar;

insert into zyl_objectpresentation.presentasjon as p (skjema, tabell, funksjon) values
  ('ZYL_LEKS_SETLARK', 'V_REGISTRANT', 'zyl_objectpresentation.innsamlar')
on conflict (skjema, tabell) do update set funksjon = excluded.funksjon
 where p.funksjon is distinct from excluded.funksjon;
