# cmake -DBOOST_URL_DIR=/usr/include/boost/url -DOUTPUT_DIR=DIR -P BoostUrlWithoutStreams.cmake
#
# Writes DIR/boost_url_source.hpp: Boost.URL's own src.hpp (the library compiled into one
# translation unit), with copies of the sources that define its stream output or include
# <iostream> taken from the installed headers with those parts cut out. Nothing of ours prints a
# URL to a stream, and <iostream> alone puts std::ios_base::Init, and with it every locale facet of
# the standard library, into the program: on Windows, where libstdc++ is linked in, about 700 kB.
#
# Each cut names the exact text it removes; if an installed file no longer holds it exactly once
# (another Boost version), the build stops here and names the file, rather than compiling
# something nobody has read.
cmake_minimum_required(VERSION 3.25)
foreach(required BOOST_URL_DIR OUTPUT_DIR)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "BoostUrlWithoutStreams.cmake: ${required} is not given")
  endif()
endforeach()

# The stream insertion operators of the views and containers, all alike but for the type.
function(_vexo_stream_operator out type variable)
  set(${out} "std::ostream&
operator<<(
    std::ostream& os,
    ${type} const& ${variable})
{
    os << ${variable}.buffer();
    return os;
}
" PARENT_SCOPE)
endfunction()

_vexo_stream_operator(cut_segments_base segments_base ps)
_vexo_stream_operator(cut_segments_encoded_base segments_encoded_base ps)
_vexo_stream_operator(cut_params_base params_base qp)
_vexo_stream_operator(cut_params_encoded_base params_encoded_base qp)
set(cut_string_view_base [==[std::ostream&
operator<<(
    std::ostream& os,
    string_view_base const& s)
{
    return os << string_view(s);
}
]==])
set(cut_decode_view [==[void
decode_view::
write(std::ostream& os) const
{
    auto it = begin();
    auto const end_ = end();
    while(it != end_)
        os.put(*it++);
}
]==])
set(cut_url_base "#include <iostream>\n")

# Path below boost/url, and the variable holding the text cut from it.
set(edits
    impl/segments_base.ipp cut_segments_base
    impl/segments_encoded_base.ipp cut_segments_encoded_base
    impl/params_base.ipp cut_params_base
    impl/params_encoded_base.ipp cut_params_encoded_base
    grammar/impl/string_view_base.ipp cut_string_view_base
    impl/decode_view.ipp cut_decode_view
    impl/url_base.ipp cut_url_base)

# Replaces the one occurrence of old in the variable text_var; fails if there is not exactly one.
function(_vexo_replace_once text_var old new file)
  string(FIND "${${text_var}}" "${old}" first)
  string(FIND "${${text_var}}" "${old}" last REVERSE)
  if(first EQUAL -1 OR NOT first EQUAL last)
    string(REGEX REPLACE "\n.*" "" old_start "${old}")
    message(FATAL_ERROR "${file} does not hold, exactly once, the text that begins "
                        "'${old_start}': Boost.URL changed; read its sources and update "
                        "${CMAKE_CURRENT_LIST_FILE}")
  endif()
  string(REPLACE "${old}" "${new}" edited "${${text_var}}")
  set(${text_var} "${edited}" PARENT_SCOPE)
endfunction()

# Writes only when the text differs, so that the one translation unit is not compiled again.
function(_vexo_write path text)
  file(WRITE "${path}.new" "${text}")
  file(COPY_FILE "${path}.new" "${path}" ONLY_IF_DIFFERENT)
  file(REMOVE "${path}.new")
endfunction()

set(folder boost-url-without-streams)
file(READ "${BOOST_URL_DIR}/src.hpp" source_header)
list(LENGTH edits count)
math(EXPR last "${count} - 1")
foreach(index RANGE 0 ${last} 2)
  math(EXPR next "${index} + 1")
  list(GET edits ${index} relative)
  list(GET edits ${next} cut_var)
  file(READ "${BOOST_URL_DIR}/${relative}" text)
  _vexo_replace_once(text "${${cut_var}}" "" "${BOOST_URL_DIR}/${relative}")
  if(text MATCHES "<iostream>|std::ostream&")
    message(FATAL_ERROR "${BOOST_URL_DIR}/${relative} still has stream code after the cut: "
                        "update ${CMAKE_CURRENT_LIST_FILE}")
  endif()
  _vexo_write("${OUTPUT_DIR}/${folder}/${relative}" "${text}")
  # The copy is compiled where the original was, under the original's include guard.
  _vexo_replace_once(source_header "#include <boost/url/${relative}>"
                     "#include <${folder}/${relative}>" "${BOOST_URL_DIR}/src.hpp")
endforeach()

# Whatever else Boost.URL includes, <iostream> must not come with it.
string(APPEND source_header [==[
#ifdef _GLIBCXX_IOSTREAM
#error "<iostream> reaches the Boost.URL sources: see cmake/BoostUrlWithoutStreams.cmake"
#endif
]==])
_vexo_write("${OUTPUT_DIR}/${folder}/src.hpp" "${source_header}")
