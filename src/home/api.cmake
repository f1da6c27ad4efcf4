target_sources(velmora_core PRIVATE
    home/api.cpp home/api.h
    home/request_address.cpp home/request_address.h
    home/response_body.cpp home/response_body.h
    home/home_api.cpp home/home_api.h
    home/data_repository.cpp home/data_repository_parsing.cpp home/data_repository.h
)
