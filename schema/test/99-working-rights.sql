/* The role's working rights on what this folder added. */
EXECUTE PROCEDURE SP_GRANT_WORKING_RIGHTS;

COMMIT;
