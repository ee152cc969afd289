-- zyl_charutil: text folding for the free-text search. Every function returns NULL for
-- NULL, for empty input and for an empty result, as the client's searches expect of ''.

create schema if not exists zyl_charutil;

-- Lower case, "aa" as "å", accented letters folded to their base letter.
create or replace function zyl_charutil.fold(p text) returns text
language sql immutable parallel safe as $$
  select translate(replace(lower(p), 'aa', 'å'),
                   'äöüéèêëáàâãóòôõíìîïúùûçñ',
                   'æøyeeeeaaaaooooiiiiuuucn')
$$;

-- Folded text with everything but letters and digits dropped.
create or replace function zyl_charutil.normalize(p text) returns text
language sql immutable parallel safe as $$
  select nullif(regexp_replace(zyl_charutil.fold(p), '[^[:alnum:]]', '', 'g'), '')
$$;

-- As normalize, but "%" and "_" stay: the result is a LIKE pattern.
create or replace function zyl_charutil.normalize_arg(p text) returns text
language sql immutable parallel safe as $$
  select nullif(regexp_replace(zyl_charutil.fold(p), '[^[:alnum:]%_]', '', 'g'), '')
$$;

create or replace function zyl_charutil.reverse(p text) returns text
language sql immutable parallel safe as $$
  select nullif(pg_catalog.reverse(p), '')
$$;

-- A four-character sound code for Norwegian spellings: the first letter upper-cased, then
-- the digit classes of the classic code; vowels break runs of one class, "h" does not.
-- The length is fixed because the client compares substr(code, 1, 4) with the whole code
-- of the word searched for.
create or replace function zyl_charutil.nor_soundex(p text) returns text
language plpgsql immutable parallel safe as $$
declare
  s text := zyl_charutil.normalize(p);
  result text;
  prev text;
  code text;
  ch text;
begin
  if s is null then
    return null;
  end if;
  s := replace(s, 'hv', 'v');
  s := replace(s, 'hj', 'j');
  s := replace(s, 'gj', 'j');
  s := replace(s, 'ch', 'k');
  s := replace(s, 'ph', 'f');
  s := translate(s, 'cqwz', 'kkvs');
  s := replace(s, 'x', 'ks');
  s := regexp_replace(s, '[0-9]', '', 'g');
  if s = '' then
    return null;
  end if;
  result := upper(left(s, 1));
  prev := zyl_charutil.soundex_class(left(s, 1));
  for i in 2 .. length(s) loop
    ch := substr(s, i, 1);
    code := zyl_charutil.soundex_class(ch);
    if code = '' then
      if ch <> 'h' then
        prev := '';
      end if;
    elsif code <> prev then
      result := result || code;
      prev := code;
    end if;
    exit when length(result) = 4;
  end loop;
  return rpad(result, 4, '0');
end $$;

create or replace function zyl_charutil.soundex_class(ch text) returns text
language sql immutable parallel safe as $$
  select case
    when ch in ('b', 'f', 'p', 'v') then '1'
    when ch in ('g', 'j', 'k', 's') then '2'
    when ch in ('d', 't') then '3'
    when ch = 'l' then '4'
    when ch in ('m', 'n') then '5'
    when ch = 'r' then '6'
    else ''
  end
$$;

grant usage on schema zyl_charutil to public;
grant execute on all functions in schema zyl_charutil to public;
