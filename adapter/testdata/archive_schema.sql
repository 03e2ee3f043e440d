-- The e-document archive as the tests run it: a PostgreSQL schema of its own per test process.
-- Statements are separated by lines holding only "--;".
CREATE TABLE EDocECP (Id integer PRIMARY KEY, ECP text NOT NULL, Mode integer, CryptState integer, CryptNode varchar(255))
--;
CREATE TABLE EDocRelation (ParentUID varchar(64) NOT NULL, ChildUID varchar(64) NOT NULL)
--;
CREATE FUNCTION EDoc_InsOrUpd(p_ecp text, p_id integer, p_mode integer) RETURNS integer AS $$
BEGIN
  IF position('REFUSE-THIS-DOCUMENT' in p_ecp) > 0 THEN
    RAISE EXCEPTION 'the archive refuses the document';
  END IF;
  INSERT INTO EDocECP (Id, ECP, Mode) VALUES (p_id, p_ecp, p_mode)
    ON CONFLICT (Id) DO UPDATE SET ECP = EXCLUDED.ECP, Mode = EXCLUDED.Mode;
  RETURN p_id;
END $$ LANGUAGE plpgsql
--;
CREATE FUNCTION EDoc_UpdCryptState(p_id integer, p_state integer, p_node varchar) RETURNS integer AS $$
BEGIN
  UPDATE EDocECP SET CryptState = p_state, CryptNode = p_node WHERE Id = p_id;
  IF NOT FOUND THEN
    RETURN -2;
  END IF;
  RETURN CASE WHEN p_node IS NULL THEN 0 ELSE 1 END;
END $$ LANGUAGE plpgsql
--;
CREATE FUNCTION EDoc_AddRelation2(p_parent varchar, p_children varchar) RETURNS integer AS $$
DECLARE
  n integer := 0;
  c text;
BEGIN
  FOREACH c IN ARRAY string_to_array(p_children, ';') LOOP
    INSERT INTO EDocRelation VALUES (p_parent, trim(c));
    n := n + 1;
  END LOOP;
  RETURN n;
END $$ LANGUAGE plpgsql
