# serve.cfg of @contest_name, written from a template
@contest_id:contest_id = %d
@contest_name:# contest %s
  @duration_m:contest_time = %d  
@fog_time_m:board_fog_time = %d
@is_virtual
@is_final
@@contestroot:# root %s,
@@user_contest:user contest %d

	score_system = acm	
@problems
[problem]
@psname:short_name = "%s"
@pname:long_name = "%s"
@tlms:time_limit_millis = %d
@rtl:real_time_limit = %d
@jtl:lang_time_limit_adj = "javac=%d"
@mlB:max_vm_size = %d
@inputfile_ej:input_file = "%s"
@outputfile_ej:output_file = "%s"
@interactor:interactor_cmd = "%s"
@checker:%s
@endprob
# end of problems
