/* A library that takes libcurl's file name but holds none of its functions: the client must
 * refuse every call with its builder error and say once which library it could not load. */
int vexo_not_libcurl = 1;
