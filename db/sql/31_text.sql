-- zyl_text.contains: the free-text condition of context fields. It reads a small query
-- language (words, phrases, AND/&, OR/|, NOT/~, parentheses, a trailing % for a prefix)
-- into a tsquery over the document with its markup stripped; 100 for a hit, else 0.

create schema if not exists zyl_text;

create or replace function zyl_text.to_tsquery_text(p_query text) returns text
language plpgsql immutable parallel safe as $$
declare
  tok text;
  word text;
  upper_tok text;
  out text := '';
  -- what the last token left: 'start', 'operator', 'word', 'close'
  last text := 'start';
  -- what stood before each open parenthesis; its length is the depth
  before_open text[] := '{}';
begin
  for tok in select m[1] from regexp_matches(coalesce(p_query, ''), '(\(|\)|&|\||~|[^\s()&|~]+)', 'g') as m loop
    upper_tok := upper(tok);
    if upper_tok in ('AND', '&', 'OR', '|') then
      if last not in ('word', 'close') then
        raise exception 'zyl_text: operator % without a left operand in "%"', tok, p_query;
      end if;
      out := out || case when upper_tok in ('AND', '&') then ' & ' else ' | ' end;
      last := 'operator';
    elsif upper_tok in ('NOT', '~') then
      out := out || case when last in ('word', 'close') then ' & !' else '!' end;
      last := 'operator';
    elsif tok = '(' then
      if last in ('word', 'close') then
        raise exception 'zyl_text: missing operator before "(" in "%"', p_query;
      end if;
      out := out || '(';
      before_open := before_open || last;
      last := 'start';
    elsif tok = ')' then
      -- Parentheses are balanced here: one that closes nothing is dropped, and so is an
      -- empty group, so no text reaches to_tsquery unbalanced.
      continue when cardinality(before_open) = 0;
      if last = 'start' then
        out := left(out, -1);
        last := before_open[cardinality(before_open)];
        before_open := before_open[1:cardinality(before_open) - 1];
        continue;
      end if;
      if last <> 'word' and last <> 'close' then
        raise exception 'zyl_text: operator % without a right operand in "%"', ')', p_query;
      end if;
      out := out || ')';
      before_open := before_open[1:cardinality(before_open) - 1];
      last := 'close';
    else
      word := regexp_replace(lower(tok), '[^[:alnum:]%]', '', 'g');
      if right(word, 1) = '%' then
        word := replace(word, '%', '') || ':*';
      else
        word := replace(word, '%', '');
      end if;
      continue when word = '' or word = ':*';
      if last = 'close' then
        raise exception 'zyl_text: missing operator after ")" in "%"', p_query;
      end if;
      out := out || case when last = 'word' then ' <-> ' else '' end || word;
      last := 'word';
    end if;
  end loop;
  -- Groups left open at the end: empty ones go, the others are closed.
  while cardinality(before_open) > 0 and last = 'start' loop
    out := left(out, -1);
    last := before_open[cardinality(before_open)];
    before_open := before_open[1:cardinality(before_open) - 1];
  end loop;
  if last not in ('word', 'close') then
    raise exception 'zyl_text: cannot read the query "%"', p_query;
  end if;
  return out || repeat(')', cardinality(before_open));
end $$;

create or replace function zyl_text.contains(doc text, query text) returns integer
language sql stable parallel safe as $$
  select case
    when to_tsvector('simple', regexp_replace(coalesce(doc, ''), '<[^>]*>', ' ', 'g'))
         @@ to_tsquery('simple', zyl_text.to_tsquery_text(query))
    then 100 else 0 end
$$;

grant usage on schema zyl_text to public;
grant execute on all functions in schema zyl_text to public;
