-- The trees the viewers show: which kinds of node exist, and which kinds appear below
-- which, with the SQL that lists, re-reads and counts the children. The client reads
-- both tables once when it builds its metadata.
--
-- The parent and child references are DEFERRABLE so that tests can plant a relation
-- naming an unknown node type, which the client must refuse itself, and roll it back.

create table if not exists zyl_metadata.tre__nodetype (
  nodetype_id integer primary key,
  navn varchar(100) not null,
  tabell_id integer,
  display_navn varchar(200),
  bilde_navn varchar(200)
);

-- barn_query may hold refresh sections between "[%%" and "%%]": the client leaves them
-- out when it lists the children and keeps them when it re-reads one child.
create table if not exists zyl_metadata.tre__barn_for_nodetype (
  forelder_nodetype_id integer not null
    references zyl_metadata.tre__nodetype deferrable initially immediate,
  barn_nodetype_id integer not null
    references zyl_metadata.tre__nodetype deferrable initially immediate,
  sorteringsnr integer not null,
  barn_query text,
  har_barn_query text,
  primary key (forelder_nodetype_id, sorteringsnr)
);

grant select on zyl_metadata.tre__nodetype, zyl_metadata.tre__barn_for_nodetype to zyl_brukar;
grant insert, update, delete on zyl_metadata.tre__nodetype, zyl_metadata.tre__barn_for_nodetype to zyl_forvaltar;
