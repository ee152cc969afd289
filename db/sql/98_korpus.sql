-- The demo corpus: its sentences and literature, the excerpts saved from its concordance
-- lines, the list of corpora the corpus window offers, and the routines the window calls
-- on a corpus schema (context of a line, saving an excerpt) and on bibliografi (the
-- literature of a line). Excerpt rows are made only by corpus_saveexcerpt.

create schema if not exists zyl_leks_korpus;
create schema if not exists bibliografi;

create table if not exists zyl_leks_korpus.corpora (
  name varchar(100) primary key,
  search_form_url text not null,
  database_schema text not null,
  excerpt_table text not null,
  rowid bigint generated always as identity unique
);

create sequence if not exists zyl_leks_korpus.seq_excerpta_id;

create table if not exists zyl_leks_korpus.excerpta (
  id integer primary key default pg_catalog.nextval('zyl_leks_korpus.seq_excerpta_id'),
  textid integer not null,
  sgml_id varchar(128) not null,
  corpus varchar(16) not null,
  searchstr varchar(128) not null,
  ref varchar(32),
  text varchar(4000),
  username varchar(16),
  timestamp timestamp(0),
  rowid bigint generated always as identity unique
);

create table if not exists zyl_leks_korpus.litteratur (
  ref varchar(32) primary key,
  forfattar varchar(200),
  tittel varchar(400),
  aar integer
);

create table if not exists zyl_leks_korpus.setning (
  textid integer primary key,
  tekst_nr integer not null,
  setning_nr integer not null,
  ref varchar(32) not null references zyl_leks_korpus.litteratur,
  setning text not null,
  unique (tekst_nr, setning_nr)
);

-- Texts are escaped by xml.verdi; an earlier build of this file had its own copy.
drop function if exists zyl_leks_korpus.html_escape(text);

-- The sentences from p_levels before to p_levels after the given one in its text, the
-- given one in bold; '' for an unknown id.
create or replace function zyl_leks_korpus.corpus_getcontextfromtextid(p_textid integer, p_levels integer)
returns text
language sql stable security definer
set search_path = pg_catalog, pg_temp as $$
  select coalesce(pg_catalog.string_agg(
           case when s.textid = p_textid
                then '<b>' || xml.verdi(s.setning) || '</b>'
                else xml.verdi(s.setning) end,
           ' ' order by s.setning_nr), '')
    from zyl_leks_korpus.setning g
    join zyl_leks_korpus.setning s
      on s.tekst_nr = g.tekst_nr
     and s.setning_nr between g.setning_nr - greatest(coalesce(p_levels, 0), 0)
                          and g.setning_nr + greatest(coalesce(p_levels, 0), 0)
   where g.textid = p_textid
$$;

-- Saves the sentence of p_textid as an excerpt of the session's user and returns its id.
-- A value longer than its column fails with the server's own error.
create or replace function zyl_leks_korpus.corpus_saveexcerpt(
  p_textid integer, p_corpus text, p_refabbr text, p_searchstring text, p_hit text)
returns integer
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  new_id integer;
begin
  insert into zyl_leks_korpus.excerpta (textid, sgml_id, corpus, searchstr, ref, text, username, timestamp)
  values (p_textid, 'S' || p_textid, p_corpus, p_searchstring, p_refabbr,
          (select s.setning from zyl_leks_korpus.setning s where s.textid = p_textid),
          pg_catalog.upper(session_user), localtimestamp(0))
  returning id into new_id;
  return new_id;
end $$;

-- An editor changes or deletes only the excerpts he saved; who saved one and when stay as
-- the server wrote them. The setup (a superuser) gives the demo's excerpts their user.
create or replace function zyl_leks_korpus.eige_utdrag() returns trigger
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
begin
  if (select r.rolsuper from pg_catalog.pg_roles r where r.rolname = session_user) then
    return case when tg_op = 'DELETE' then old else new end;
  end if;
  if pg_catalog.upper(old.username) is distinct from pg_catalog.upper(session_user::text) then
    raise exception 'Utdraget % er ikkje ditt', old.id using errcode = '42501';
  end if;
  if tg_op = 'DELETE' then
    return old;
  end if;
  new.username := old.username;
  new.timestamp := old.timestamp;
  return new;
end $$;
create or replace trigger eige before update or delete on zyl_leks_korpus.excerpta
  for each row execute function zyl_leks_korpus.eige_utdrag();

-- The literature row of a reference as HTML; '' for an unknown one.
create or replace function bibliografi.litt_html_from_ref(p_refid text) returns text
language sql stable security definer
set search_path = pg_catalog, pg_temp as $$
  select coalesce((
    select '<p><b>' || xml.verdi(l.ref) || '</b>: '
           || xml.verdi(coalesce(l.forfattar, '')) || ': <i>'
           || xml.verdi(coalesce(l.tittel, '')) || '</i>'
           || coalesce(' (' || l.aar || ')', '') || '</p>'
      from zyl_leks_korpus.litteratur l
     where l.ref = p_refid), '')
$$;

revoke execute on all functions in schema zyl_leks_korpus, bibliografi from public;
grant usage on schema zyl_leks_korpus, bibliografi to zylr_brimlex;
grant execute on function zyl_leks_korpus.corpus_getcontextfromtextid(integer, integer),
  zyl_leks_korpus.corpus_saveexcerpt(integer, text, text, text, text),
  bibliografi.litt_html_from_ref(text) to zylr_brimlex;
grant select on zyl_leks_korpus.corpora to zylr_brimlex;
grant select, update, delete on zyl_leks_korpus.excerpta to zylr_brimlex;
grant select on zyl_leks_korpus.litteratur, zyl_leks_korpus.setning to zylr_brimlex;
-- Tests add corpora of their own.
select zyl_setup.grant_to_logins('insert, delete on zyl_leks_korpus.corpora', 'zyltest');
