# First run against the in-process demo service: no boot picture is cached yet, so the boot screen ends at once;
# the home page stores the boot pictures of its answer and fetches them for the next launch.
wait-for 60 热播推荐
wait 10
